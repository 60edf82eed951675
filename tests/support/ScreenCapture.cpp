/*
 * Copies pixels from the screen into an Image, compares and counts colours in it, and writes it
 * out as PNG or BMP. A capture goes through a 32-bit DIB section whose memory is copied row by row
 * with the top byte cleared, so that pixels compare as plain 0x00RRGGBB. The counting functions
 * clip their area to the image first, which lets a caller pass a rectangle that reaches past the
 * edge. A failed capture is an empty Image, and both writers refuse one.
 */
#include "ScreenCapture.h"

#include "base/ComPtr.h"
#include "base/GdiObjects.h"

#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_set>

namespace ztr::test {
namespace {

// The screen's device context, released with its scope.
class ScreenDc {
public:
    ScreenDc() : dc(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc) ReleaseDC(nullptr, dc);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC Get() const { return dc; }

private:
    HDC dc;
};

// COM for this thread while the scope lasts, when the thread did not have it in another model already.
class ComScope {
public:
    // S_FALSE, which means COM was already initialized here in the same model, counts as success
    // too and must be balanced by CoUninitialize. RPC_E_CHANGED_MODE is a failure: COM stays
    // usable in its other model and must not be uninitialized from here.
    ComScope() : initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialized) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialized;
};

// An area wholly outside comes back inverted, not empty: columns 120 to 150 of an image 100 wide
// become 120 to 100. The loops that use the result test left against right and top against bottom,
// so they then visit nothing.
RECT Clipped(const Image& image, const RECT& area) {
    return {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, image.width),
            std::min<LONG>(area.bottom, image.height)};
}

RECT Whole(const Image& image) { return {0, 0, image.width, image.height}; }

} // namespace

Image CaptureScreen(const RECT& screenRect) {
    Image image;
    const int width = screenRect.right - screenRect.left;
    const int height = screenRect.bottom - screenRect.top;
    if (width <= 0 || height <= 0) return image;
    ScreenDc screen;
    UniqueMemoryDc memory(CreateCompatibleDC(screen.Get()));
    if (!screen.Get() || !memory) return image;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) return image;
    {
        // The inner scope ends the selection before the bitmap's memory is read and before the
        // bitmap itself is released.
        ScopedSelection selection(memory.Get(), bitmap.Get());
        if (!BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), screenRect.left, screenRect.top, SRCCOPY))
            return image;
    }
    GdiFlush(); // the DIB's memory is read directly below
    const auto* source = static_cast<const std::uint32_t*>(bits);
    // The size is filled in after the copy has succeeded, so the early returns above hand back an
    // image with no width, height or pixels.
    image.width = width;
    image.height = height;
    // Rows of 32-bit pixels need no padding, so the DIB is one run of width * height values.
    image.pixels.assign(source, source + static_cast<std::size_t>(width) * height);
    // The fourth byte of a BI_RGB pixel carries no colour and may hold anything.
    for (std::uint32_t& p : image.pixels) p &= 0x00FFFFFFu;
    return image;
}

Image CaptureWindow(HWND window) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return {};
    return CaptureScreen(rect);
}

bool ColourNear(std::uint32_t a, std::uint32_t b, int tolerance) {
    // Shifts 0, 8 and 16 pick blue, green and red. 0x102030 and 0x122030 differ by 2 in red: near
    // with a tolerance of 2, not with 1.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

std::size_t DistinctColours(const Image& image) { return DistinctColours(image, Whole(image)); }

std::size_t DistinctColours(const Image& image, const RECT& area) {
    const RECT r = Clipped(image, area);
    // A set keeps one entry per value, so its size is the number of different colours; an empty
    // area gives 0.
    std::unordered_set<std::uint32_t> seen;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) seen.insert(image.At(x, y));
    return seen.size();
}

std::size_t CountNear(const Image& image, std::uint32_t colour, int tolerance) {
    return CountNear(image, Whole(image), colour, tolerance);
}

std::size_t CountNear(const Image& image, const RECT& area, std::uint32_t colour, int tolerance) {
    const RECT r = Clipped(image, area);
    std::size_t n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += ColourNear(image.At(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

bool WritePng(const Image& image, const std::wstring& path) {
    if (image.Empty()) return false;
    // Declared before the COM pointers so that it is destroyed after them: they must be released
    // while COM is still initialized.
    ComScope com;
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    // The calls depend on their order, since later ones use objects made by earlier ones; the
    // first failure stops the chain.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(wic.Put()))) ||
        FAILED(wic->CreateStream(stream.Put())) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height))))
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // SetPixelFormat writes back the format the encoder will really use. With another one the
    // 4-byte pixels below would be misread, so that counts as a failure.
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA) return false;
    // BGRA in memory is 0xAARRGGBB: the image's pixels made opaque.
    std::vector<std::uint32_t> opaque(image.pixels);
    for (std::uint32_t& p : opaque) p |= 0xFF000000u;
    const UINT stride = static_cast<UINT>(image.width) * 4;
    // The frame has to be committed before the encoder, and the file is complete only after both.
    return SUCCEEDED(frame->WritePixels(static_cast<UINT>(image.height), stride,
                                        stride * static_cast<UINT>(image.height),
                                        reinterpret_cast<BYTE*>(opaque.data()))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool WriteBmp(const Image& image, const std::wstring& path) {
    if (image.Empty()) return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 + 3)
    // & ~3 = 16, a width of 4 stays at 12.
    const int stride = (image.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = image.width;
    header.biHeight = image.height; // bottom row first
    header.biPlanes = 1;
    header.biBitCount = 24;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride) * image.height;
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    // Zeroed once and reused: the loop writes the first width * 3 bytes, so the padding stays zero
    // in the rows that follow.
    std::vector<char> row(static_cast<std::size_t>(stride), 0);
    // The last row goes first, as the positive biHeight announces.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.At(x, y);
            row[x * 3 + 0] = static_cast<char>(p & 0xFF);
            row[x * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>((p >> 16) & 0xFF);
        }
        out.write(row.data(), stride);
    }
    // A failed open or write leaves the stream in its failed state, so this one test covers the
    // steps above.
    return static_cast<bool>(out);
}

} // namespace ztr::test
