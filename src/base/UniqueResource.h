// The one owner template behind every handle owner of the program: closes what it holds when it ends.
#pragma once

#include <utility>

namespace ztr {

// Traits: `Handle`, `static Handle Empty()`, `static bool IsValid(Handle)`, `static void Close(Handle)`.
template <class Traits>
class UniqueResource {
public:
    using Handle = typename Traits::Handle;

    UniqueResource() = default;
    explicit UniqueResource(Handle h) : handle(h) {}
    ~UniqueResource() { Reset(); }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : handle(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Handle Get() const { return handle; }
    bool IsValid() const { return Traits::IsValid(handle); }
    explicit operator bool() const { return IsValid(); }
    // Hands the handle over; the owner is empty afterwards.
    Handle Release() { return std::exchange(handle, Traits::Empty()); }
    void Reset(Handle h = Traits::Empty()) {
        Handle old = std::exchange(handle, h);
        if (Traits::IsValid(old) && old != h) Traits::Close(old);
    }
    void Swap(UniqueResource& other) noexcept { std::swap(handle, other.handle); }

private:
    Handle handle = Traits::Empty();
};

// Traits for handles whose empty value is null and that one function closes.
template <class H, auto CloseFunction>
struct NullEmptyTraits {
    using Handle = H;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { CloseFunction(h); }
};

} // namespace ztr
