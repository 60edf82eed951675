#pragma once
// The hex view's former renderer, kept here as the yardstick for the retained frame: every cell drawn with
// Direct2D DrawText / DrawTextLayout into an ID2D1HwndRenderTarget of its own child window on each WM_PAINT.

#include "base/ComPtr.h"
#include "bookmarks/Bookmark.h"
#include "encoding/EncodingCatalog.h"
#include "hexview/HexViewModel.h"

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ztr::bench {

struct LegacyFrameInput {
    const HexViewModel* model = nullptr;
    const std::vector<Bookmark>* bookmarks = nullptr;
    EncodingId encoding = EncodingId::Ascii;
    std::uint32_t theme = 0;
    bool hasFocus = true;
    bool caretBlinkOn = true;
};

class LegacyDirect2DFrame {
public:
    LegacyDirect2DFrame() = default;
    ~LegacyDirect2DFrame();
    LegacyDirect2DFrame(const LegacyDirect2DFrame&) = delete;
    LegacyDirect2DFrame& operator=(const LegacyDirect2DFrame&) = delete;

    // A child window of parent whose client area is width x height pixels.
    bool Create(HWND parent, HINSTANCE instance, int x, int y, int width, int height);
    HWND Window() const { return window; }

    void SetFont(const std::wstring& family, bool bold, bool italic);
    // What the next paint draws; the model must outlive the paints.
    void SetInput(const LegacyFrameInput& value) { input = value; }
    // The result of the last EndDraw, S_OK before any.
    HRESULT LastEndDraw() const { return lastEndDraw; }
    std::size_t FramesDrawn() const { return framesDrawn; }

private:
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool EnsureDeviceResources();
    void DropDeviceDependent();
    bool RenderFrame(ID2D1RenderTarget* target, HRESULT& endDrawResult);
    void Paint();

    HWND window = nullptr;
    LegacyFrameInput input;
    std::wstring fontFamily = L"Consolas";
    bool fontBold = false;
    bool fontItalic = false;
    float formatSize = 0.0f;
    ComPtr<ID2D1Factory> d2dFactory;
    ComPtr<IDWriteFactory> dwriteFactory;
    ComPtr<IDWriteTextFormat> textFormat;
    ComPtr<ID2D1HwndRenderTarget> renderTarget;
    HRESULT lastEndDraw = S_OK;
    std::size_t framesDrawn = 0;
};

} // namespace ztr::bench
