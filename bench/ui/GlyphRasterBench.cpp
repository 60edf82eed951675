// Rasterising the texts of a frame once into coverage sprites: DirectWrite glyph-run analysis beside GDI text drawn
// into a DIB, and the text rasteriser as frames use it (GDI for plain ASCII of a monospaced font), for the 256 hex
// pairs and printable ASCII.
#include "base/GdiObjects.h"
#include "ui/TextRasterizer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Milliseconds on the performance counter. The count becomes a double before the scaling, so
// fractions of a millisecond survive the division. Only the difference of two calls means
// anything.
double NowMs() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// Gives 350 texts: 256 pairs, where i = 0x3F yields digits[3] and digits[15], "3F", and the 94
// single characters 0x21 to 0x7E, which leaves out the space.
std::vector<std::wstring> FrameTexts() {
    std::vector<std::wstring> texts;
    const wchar_t* digits = L"0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) texts.push_back({digits[i >> 4], digits[i & 15]});
    for (wchar_t c = 0x21; c < 0x7F; ++c) texts.push_back(std::wstring(1, c));
    return texts;
}

// Coverage of one text drawn white on black with grey anti-aliasing; returns the lit pixel count.
std::size_t GdiSprite(HDC dc, const std::uint32_t* bits, int size, const std::wstring& text) {
    // The bitmap is reused for every text, so the whole box is cleared first; pixels left from the
    // previous text would be counted as lit.
    RECT all{0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ExtTextOutW(dc, 0, 0, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    // GDI may batch drawing calls, so the batch has to be flushed before the DIB memory is read
    // directly.
    GdiFlush();
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(size) * size);
    std::size_t lit = 0;
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        // With white text on black and grey smoothing the three colour channels are equal, so the
        // lowest byte alone is the coverage.
        coverage[i] = static_cast<std::uint8_t>(bits[i] & 0xFF);
        lit += coverage[i] != 0 ? 1 : 0;
    }
    return lit;
}

} // namespace

int main() {
    const std::vector<std::wstring> texts = FrameTexts();
    const int rounds = 5;
    std::vector<double> direct, gdi, used;
    std::size_t directLit = 0, gdiLit = 0;
    for (int round = 0; round < rounds; ++round) {
        // The rasteriser lives for one round only, as the style and its size change with each
        // round, from 16 to 20.
        ztr::TextRasterizer text;
        // A different size each round, so that nothing is cached by the text stack either.
        const float size = 16.0f + static_cast<float>(round);
        if (!text.SetStyle(ztr::TextStyle{L"Consolas", size, false, false}, 96)) {
            std::printf("no text format\n");
            return 1;
        }
        // Covers rasterises through DirectWrite whatever the text.
        double t0 = NowMs();
        std::size_t covered = 0;
        for (const std::wstring& t : texts) covered += text.Covers(t) ? 1 : 0;
        direct.push_back(NowMs() - t0);
        t0 = NowMs();
        // Reset in each round, so the total printed at the end is that of the last round and not a
        // sum over all five.
        directLit = 0;
        for (const std::wstring& t : texts) directLit += text.Sprite(t).coverage.size();
        used.push_back(NowMs() - t0);
        // One text without a glyph is tolerated: of 350 texts, 349 covered stays silent and 348
        // prints the line.
        if (covered + 1 < texts.size()) std::printf("only %zu of the texts drawn by the font\n", covered);

        const int box = 64;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = box;
        // A negative height makes the DIB top-down. At 32 bits a pixel a row takes 64 * 4 = 256
        // bytes with no padding, so GdiSprite can walk the box with one flat index.
        info.bmiHeader.biHeight = -box;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        ztr::UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        ztr::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
        // A negative height asks for the character height rather than the cell height.
        // ANTIALIASED_QUALITY asks for grey smoothing, which GdiSprite needs because it reads a
        // single channel.
        ztr::UniqueFont font(CreateFontW(-static_cast<int>(size), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                         FIXED_PITCH, L"Consolas"));
        if (!bitmap || !dc || !font || !bits) {
            std::printf("no GDI objects\n");
            return 1;
        }
        // Declared after the bitmap, DC and font, so both selections are destroyed before the
        // handles they refer to.
        ztr::ScopedSelection selectBitmap(dc.Get(), bitmap.Get());
        ztr::ScopedSelection selectFont(dc.Get(), font.Get());
        SetTextColor(dc.Get(), RGB(255, 255, 255));
        SetBkMode(dc.Get(), TRANSPARENT);
        // The clock starts once the GDI objects exist, so their creation is not part of the GDI
        // time.
        t0 = NowMs();
        gdiLit = 0;
        for (const std::wstring& t : texts)
            gdiLit += GdiSprite(dc.Get(), static_cast<const std::uint32_t*>(bits), box, t);
        gdi.push_back(NowMs() - t0);
    }
    // Sorting puts the minimum in front and the median at index 5 / 2 = 2. A failed round leaves
    // main early, so each vector holds all five timings here.
    std::sort(direct.begin(), direct.end());
    std::sort(used.begin(), used.end());
    std::sort(gdi.begin(), gdi.end());
    const double n = static_cast<double>(texts.size());
    std::printf("%zu texts of a frame (256 hex pairs, printable ASCII), rasterised once, %d sizes\n", texts.size(),
                rounds);
    std::printf("DirectWrite glyph-run analysis  min %8.2f  median %8.2f ms  (%.3f ms a text)\n", direct.front(),
                direct[rounds / 2], direct[rounds / 2] / n);
    std::printf("GDI text into a DIB             min %8.2f  median %8.2f ms  (%.3f ms a text)\n", gdi.front(),
                gdi[rounds / 2], gdi[rounds / 2] / n);
    std::printf("text rasteriser as frames use it min %8.2f  median %8.2f ms  (%.3f ms a text)\n", used.front(),
                used[rounds / 2], used[rounds / 2] / n);
    // A ratio above 1 means DirectWrite took longer. The two pixel totals count differently: the
    // sprite total adds up whole coverage buffers, the GDI total only pixels that are not zero.
    std::printf("DirectWrite / GDI = %.1f, DirectWrite / rasteriser = %.1f (medians); sprite pixels %zu, lit GDI "
                "pixels %zu\n",
                direct[rounds / 2] / gdi[rounds / 2], direct[rounds / 2] / used[rounds / 2], directLit, gdiLit);
    return 0;
}
