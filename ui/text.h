// Anti-aliased text with GDI+ (message boxes, device information, level readouts, chart labels).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace ui {

// GDI+ for the life of the object; the application object holds one for the whole run, and
// tests that draw text make their own.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool Ok() const { return token_ != 0; }

private:
    ULONG_PTR token_ = 0;
};

struct TextStyle {
    const wchar_t* family = L"Arial";
    float points = 12.0f;
    bool bold = false;
    uint32_t argb = 0xFF000000;  // Gdiplus::Color layout: alpha in the top byte
    int hint = 4;                // text rendering hint: 4 anti-alias, 5 ClearType grid fit
    int formatFlags = -1;        // -1: no string format; else StringFormatFlags (0x5000 no wrap, no clip)
    int alignment = 0;           // with a format: 0 near, 1 centre, 2 far
    bool atPoint = false;        // from the layout's top-left point, without a box
    int maxChars = -1;           // at most this many characters; -1 all
};

// Draws `text` (the program's ANSI code page) into `dc` with GDI+ DrawString: anti-aliased,
// wrapped inside `layout`, from its top-left corner (the default string format), unless the
// style asks for a format, an alignment or a point origin. When GDI+ does
// not know the family (no "LCD5x8H" on most machines, and a fresh Wine knows none), the text is
// drawn in one that exists rather than not at all. False when nothing could be drawn.
bool DrawTextAntialiased(HDC dc, const char* text, const RECT& layout, const TextStyle& style);

// The extent of one line of `text` as DrawTextAntialiased lays it out in `style` (font, string
// format and rendering hint alike), measured with GDI+ MeasureString: its width and height in
// pixels, the blank GDI+ keeps at both ends included (`padding` at each end: a text laid out in a
// box is cut when that whole width does not fit; one drawn from a point starts `padding` after it),
// and how many characters it draws.
struct TextExtent {
    float width = 0.0f;
    float height = 0.0f;
    float padding = 0.0f;
    int characters = 0;
};
bool MeasureTextAntialiased(HDC dc, const char* text, const RECT& layout, const TextStyle& style,
                            TextExtent* extent);

// The family name DrawTextAntialiased would use for `family` here (for tests and logs).
std::wstring ResolvedFontFamily(const wchar_t* family);

// ANSI text to UTF-16 with MultiByteToWideChar (mingw's swprintf "%S" is not MSVC's).
std::wstring Widen(const char* text);

// GDI+ objects alive that DrawTextAntialiased made (0 between drawings).
long LiveGdiplusObjects();

}  // namespace ui
