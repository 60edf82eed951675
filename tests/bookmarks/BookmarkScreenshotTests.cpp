// One picture of the bookmarks: painted in the hex view and listed in their window below it.
#include "BookmarkHarness.h"

#include "base/ComPtr.h"
#include "i18n/StringTable.h"

#include <gtest/gtest.h>
#include <wincodec.h>

#include <algorithm>
#include <set>
#include <vector>

namespace ztr {
namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, top row first
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0x00FFFFFF; }
};

// A part of the screen as a person sees it.
Image CaptureScreen(const RECT& rect)
{
    Image image;
    image.width = rect.right - rect.left;
    image.height = rect.bottom - rect.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, image.width, image.height, screen, rect.left, rect.top, SRCCOPY);
        SelectObject(memory, old);
        const auto* source = static_cast<const std::uint32_t*>(bits);
        image.pixels.assign(source, source + static_cast<std::size_t>(image.width) * image.height);
        for (auto& p : image.pixels)
            p |= 0xFF000000u;
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

bool SavePng(IWICImagingFactory* wic, const Image& image, const std::wstring& path)
{
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(wic->CreateStream(stream.Put())) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(image.width, image.height)))
        return false;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA)
        return false;
    std::vector<std::uint32_t> pixels = image.pixels;
    return SUCCEEDED(frame->WritePixels(image.height, image.width * 4, static_cast<UINT>(pixels.size() * 4),
                                        reinterpret_cast<BYTE*>(pixels.data()))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

TEST(BookmarkScreenshot, BookmarksPaintedInTheViewWithTheListOpen)
{
    SetStringTableBaseDirectory(L"");
    SetStringTableLanguage(L"en-US");
    test::BookmarkHarness h;
    ASSERT_TRUE(h.Ok());
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) || true);
    ComPtr<IWICImagingFactory> wic;
    ASSERT_TRUE(SUCCEEDED(
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(wic.Put()))));

    h.AddFromSelection(0x00, 0x0B);
    h.AddFromSelection(0x24, 0x47);
    h.AddAtCaret(0x63);
    h.view.SetCaret(0x90, false);
    ASSERT_EQ(h.bookmarks.Count(), 3u);

    HWND list = h.bookmarks.Window();
    RedrawWindow(h.view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    test::BookmarkHarness::Pump();
    RECT viewRect{};
    RECT listRect{};
    GetWindowRect(list, &listRect);
    POINT origin{0, 0};
    ClientToScreen(h.view.Window(), &origin);
    GetClientRect(h.view.Window(), &viewRect);
    OffsetRect(&viewRect, origin.x, origin.y);
    RECT both{};
    UnionRect(&both, &viewRect, &listRect);
    const Image shot = CaptureScreen(both);
    ASSERT_FALSE(shot.pixels.empty());

    // The first bookmark's cells are tinted; the unmarked cells of the same row are not.
    const HexViewModel& model = h.view.Model();
    const auto& m = model.metrics;
    const int y = viewRect.top - both.top + model.ToPixels(m.margin + 0.5f * m.rowHeight);
    auto gapPixel = [&](int column) {
        return shot.At(viewRect.left - both.left + model.ToPixels(model.HexStart() + (column * 3 + 2.5f) * m.hexCharWidth), y);
    };
    EXPECT_NE(gapPixel(0), gapPixel(13));
    EXPECT_EQ(gapPixel(13), gapPixel(14));
    const std::uint32_t marked = gapPixel(0);
    EXPECT_GT((marked >> 16) & 0xFF, marked & 0xFF) << std::hex << marked; // amber: more red than blue

    Image listImage = CaptureScreen(listRect);
    std::set<std::uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 8u) << "the screenshot looks blank";
    std::set<std::uint32_t> listColours(listImage.pixels.begin(), listImage.pixels.end());
    EXPECT_GT(listColours.size(), 8u) << "the list window looks blank";
    const std::wstring path = L"bookmarks_screenshot.png";
    EXPECT_TRUE(SavePng(wic.Get(), shot, path));
    std::printf("screenshot: %ls (%zu colours)\n", path.c_str(), colours.size());
}

} // namespace
} // namespace ztr
