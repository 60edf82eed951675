#pragma once

#include <unknwn.h>

#include <utility>

namespace ztr {

// Owns one reference to a COM interface and releases it when dropped.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* adopted) : pointer(adopted) {}
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            pointer = std::exchange(other.pointer, nullptr);
        }
        return *this;
    }

    T* Get() const { return pointer; }
    T* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

    // Releases the current interface and returns the slot for a creation call to fill.
    T** Put() {
        Reset();
        return &pointer;
    }

    void Reset() {
        if (pointer) {
            pointer->Release();
            pointer = nullptr;
        }
    }

    template <class U>
    bool As(ComPtr<U>& out) const {
        out.Reset();
        if (!pointer) return false;
        return SUCCEEDED(pointer->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out.Put()))) && out;
    }

private:
    T* pointer = nullptr;
};

} // namespace ztr
