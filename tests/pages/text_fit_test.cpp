// Every text the pages and dialogs draw in a fixed box, at the widest value it can show, in the
// face and size the window asks for: its extent, measured with the call the window draws it with
// (GDI+ DrawString's layout through MeasureString, or GDI DrawText with DT_CALCRECT), must fit the
// box. Under Wine the faces are the prefix's stand-ins for Windows' own (scripts/wine-prefix.sh),
// chosen for their widths: a text that fails here would be cut on Windows too.
//
// The boxes and the widest values are worked out from the ranges and formats the windows show,
// not read from their code.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "ui/gdi.h"
#include "ui/text.h"

namespace {

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gdiplus_.Ok());
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, 1100, 800);
        ReleaseDC(nullptr, screen);
        ASSERT_TRUE(dc_ && bitmap_);
        old_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override {
        if (dc_) {
            SelectObject(dc_, old_);
            DeleteDC(dc_);
        }
        if (bitmap_) DeleteObject(bitmap_);
    }

    ui::GdiplusSession gdiplus_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A text drawn with GDI+ DrawString (ui::DrawTextAntialiased).
struct PlusCase {
    const char* what;
    const wchar_t* family;
    float points;
    bool bold;
    int formatFlags;  // -1: no string format
    int alignment;
    bool atPoint;
    int hint;
    const char* text;
    int width;  // of the box, or from the text's origin to what stands beside it
};

constexpr int kNoFormat = -1, kNoWrap = 0x1000, kNear = 0, kCentre = 1;
constexpr int kAntiAlias = 4, kClearTypeGrid = 5;

const PlusCase kPlusCases[] = {
    // The channel map's row: "mute" centred in its 35-pixel zone, "fds" in the 29-pixel mark zone,
    // "edit" in the 32-pixel edit zone, all Arial 10 pt.
    {"channel map mute", L"Arial", 10, false, kNoWrap, kCentre, false, kAntiAlias, "mute", 35},
    {"channel map fds", L"Arial", 10, false, kNoWrap, kCentre, false, kAntiAlias, "fds", 29},
    {"channel map edit", L"Arial", 10, false, kNoWrap, kCentre, false, kAntiAlias, "edit", 32},
    // The output levels' readouts: "%2.1f" of the fader, Tahoma 7 pt, centred in the 32-pixel
    // readout less 2 pixels on the left. Channels go down to -40 dB, the master to -60 dB.
    {"level readout, channel at -40", L"Tahoma", 7, false, kNoWrap, kCentre, false, kAntiAlias, "-40.0", 30},
    {"level readout, master at -60", L"Tahoma", 7, false, kNoWrap, kCentre, false, kAntiAlias, "-60.0", 30},
    {"level readout, master at -45.5", L"Tahoma", 7, false, kNoWrap, kCentre, false, kAntiAlias, "-45.5", 30},
    // The source page's master (VOL) readout: "%1.1f" (-60..0 dB), Arial 7 pt, from (973, 677)
    // to the inner edge of its well, 26 pixels on; and the voltage beside it, from (920, 677).
    {"source page master at -60", L"Arial", 7, false, kNoFormat, kNear, true, kClearTypeGrid, "-60.0", 26},
    {"source page master at -45", L"Arial", 7, false, kNoFormat, kNear, true, kClearTypeGrid, "-45.0", 26},
    {"source page sensitivity 10.0 V", L"Arial", 7, false, kNoFormat, kNear, true, kClearTypeGrid, "10.0", 26},
    // The dynamic-EQ readouts: "%1.1f" of the sliders (volume -60..0, EQ -6..+6), Arial 7 pt,
    // centred in 28 x 14.
    {"dynamic-EQ volume at -60", L"Arial", 7, false, kNoWrap, kCentre, false, kAntiAlias, "-60.0", 28},
    {"dynamic-EQ volume at -30", L"Arial", 7, false, kNoWrap, kCentre, false, kAntiAlias, "-30.0", 28},
    {"dynamic-EQ EQ level at -6", L"Arial", 7, false, kNoWrap, kCentre, false, kAntiAlias, "-6.0", 28},
    // The chart's dB tags: "%d" of the range (+-3 .. +-24 dB by the zoom), Verdana 6 pt from the
    // tag's point to the plot's left edge: 15 pixels on the tuning page's chart, 24 on the others.
    {"chart bottom tag, tuning page", L"Verdana", 6, false, kNoFormat, kNear, true, kClearTypeGrid, "-24", 15},
    {"chart top tag, tuning page", L"Verdana", 6, false, kNoFormat, kNear, true, kClearTypeGrid, "24", 15},
    {"chart bottom tag, other charts", L"Verdana", 6, false, kNoFormat, kNear, true, kClearTypeGrid, "-24", 24},
    // The device panel's status lines: "LCD5x8H" 12 pt (a face the program does not bring: drawn
    // in the one that stands for it) in 408-pixel lines, at their longest texts.
    {"device line, firmware in rescue", L"LCD5x8H", 12, false, kNoFormat, kNear, false, kAntiAlias,
     "firmware: 255.255.255.255 - Rescue", 408},
    {"device line, Vexa version", L"LCD5x8H", 12, false, kNoFormat, kNear, false, kAntiAlias,
     "Vexa connected (ver. 255.255)", 408},
    {"device line, connected", L"LCD5x8H", 12, false, kNoFormat, kNear, false, kAntiAlias, "darvix connected (*).", 408},
    {"device line, error", L"LCD5x8H", 12, false, kNoFormat, kNear, false, kAntiAlias, "Comunication Error.", 408},
    // The source page's selected box: the longest source name, Arial 12 pt bold, in 78 pixels.
    {"source name", L"Arial", 12, true, 0x5000, kCentre, false, kAntiAlias, "Optical", 78},
    {"source name, master", L"Arial", 12, true, 0x5000, kCentre, false, kAntiAlias, "Master", 78},
};

TEST_F(TextFit, GdiplusTextsFitTheirBoxes) {
    for (const PlusCase& c : kPlusCases) {
        ui::TextStyle style;
        style.family = c.family;
        style.points = c.points;
        style.bold = c.bold;
        style.formatFlags = c.formatFlags;
        style.alignment = c.alignment;
        style.atPoint = c.atPoint;
        style.hint = c.hint;
        ui::TextExtent extent;
        const RECT box{0, 0, c.width, 40};
        ASSERT_TRUE(ui::MeasureTextAntialiased(dc_, c.text, box, style, &extent)) << c.what;
        std::printf("%-34s \"%s\" in %ls: %.1f (padding %.1f) of %d px\n", c.what, c.text,
                    ui::ResolvedFontFamily(c.family).c_str(), extent.width, extent.padding, c.width);
        // In a box GDI+ cuts the line (character trimming) unless its whole laid-out width fits;
        // from a point nothing is cut, and the last glyph ends one padding before that width.
        const float reach = c.atPoint ? extent.width - extent.padding : extent.width;
        EXPECT_LE(reach, static_cast<float>(c.width)) << c.what << ": \"" << c.text << "\" in " << c.points << " pt";
        EXPECT_EQ(extent.characters, static_cast<int>(std::string(c.text).size())) << c.what;
    }
}

// A text drawn with GDI DrawText (through ui::gdi::DrawTextToFit) in a font made with
// ui::gdi::MakeFont.
struct GdiCase {
    const char* what;
    int height;  // the font's, as the window makes it (positive: cell height)
    int weight;
    const char* face;
    UINT format;
    const char* text;
    int width;
};

constexpr UINT kReadout = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kLabel = DT_LEFT | DT_VCENTER | DT_SINGLELINE;

const GdiCase kGdiCases[] = {
    // The crossover panel's readouts, Arial 14 high: the distance at its 1056-sample end (294.5
    // inches, 748.0 cm, 22.00 ms) in 36, 36 and 34 pixels; the trim in 33 pixels, at zero, at
    // +-9.98 ms and at its ends (delay + trim within 0..1056 samples: +-22.00 ms), which are wider
    // than the box in Arial 14 and are drawn narrowed.
    {"inches at 1056 samples", 14, FW_NORMAL, "Arial", kReadout, "294.5", 36},
    {"centimetres at 1056 samples", 14, FW_NORMAL, "Arial", kReadout, "748.0", 36},
    {"delay at 1056 samples", 14, FW_NORMAL, "Arial", kReadout, "22.00", 34},
    {"trim at zero", 14, FW_NORMAL, "Arial", kReadout, "+0.00", 33},
    {"trim at +9.98", 14, FW_NORMAL, "Arial", kReadout, "+9.98", 33},
    {"trim at -9.98", 14, FW_NORMAL, "Arial", kReadout, "-9.98", 33},
    {"trim at +22.00", 14, FW_NORMAL, "Arial", kReadout, "+22.00", 33},
    {"trim at -22.00", 14, FW_NORMAL, "Arial", kReadout, "-22.00", 33},
    // The equaliser's band readouts, Arial 12 high, "%1.1f" of +-12 dB, centred in the band's
    // 20-pixel readout (22 pixels from the next band's: two pixels apart at most).
    {"equaliser band at -12", 12, FW_NORMAL, "Arial", DT_CENTER | DT_VCENTER | DT_SINGLELINE, "-12.0", 20},
    {"equaliser band at +11.5", 12, FW_NORMAL, "Arial", DT_CENTER | DT_VCENTER | DT_SINGLELINE, "11.5", 20},
    {"equaliser band at -9.5", 12, FW_NORMAL, "Arial", DT_CENTER | DT_VCENTER | DT_SINGLELINE, "-9.5", 20},
    // The wizard's output step: a label's channel number, "%d" of 1..8, Tahoma bold 12 pixels high
    // (a character height), in 10 pixels.
    {"wizard output label channel", -12, FW_BOLD, "Tahoma", DT_LEFT | DT_TOP | DT_SINGLELINE, "8", 10},
    // The wizard's input boxes, Arial 14 high, 2 pixels in: 105 pixels on the high-level step,
    // 75 on the low-level one. The longest choices are wider than that and are drawn narrowed.
    {"wizard high-level box", 14, FW_NORMAL, "Arial", kLabel, "Not Connected", 105},
    {"wizard high-level box", 14, FW_NORMAL, "Arial", kLabel, "Front Right Midrange", 105},
    {"wizard high-level box", 14, FW_NORMAL, "Arial", kLabel, "Front Right Tweeter", 105},
    {"wizard low-level box", 14, FW_NORMAL, "Arial", kLabel, "Not Connected", 75},
    {"wizard low-level box", 14, FW_NORMAL, "Arial", kLabel, "Front Right", 75},
    {"wizard low-level box", 14, FW_NORMAL, "Arial", kLabel, "Subwoofer", 75},
};

TEST_F(TextFit, GdiTextsFitTheirBoxes) {
    for (const GdiCase& c : kGdiCases) {
        HFONT font = ui::gdi::MakeFont(c.height, c.weight, c.face);
        ASSERT_TRUE(font) << c.what;
        HGDIOBJ old = SelectObject(dc_, font);
        const RECT r{0, 0, c.width, 14};
        const int w = ui::gdi::FittedTextWidth(dc_, c.text, r, c.format);
        RECT natural{0, 0, 0, 0};
        DrawTextA(dc_, c.text, -1, &natural, c.format | DT_CALCRECT);
        char face[LF_FACESIZE] = "";
        GetTextFaceA(dc_, sizeof face, face);
        SelectObject(dc_, old);
        ui::gdi::Free(font);
        std::printf("%-34s \"%s\" in %s: %d (naturally %ld) of %d px\n", c.what, c.text, face, w,
                    natural.right - natural.left, c.width);
        EXPECT_GT(w, 0) << c.what;
        EXPECT_LE(w, c.width) << c.what << ": \"" << c.text << "\"";
    }
}

}  // namespace

namespace {

// Pixels not white in a canvas: the ink of what was drawn on it.
long InkOf(HDC dc, int width, int height) {
    long ink = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++ink;
    return ink;
}

}  // namespace

// A readout wider than its box keeps all of its ink inside the box: drawn within the box (which
// cuts what lies outside) it leaves as much ink as drawn without any cut.
TEST_F(TextFit, AReadoutWiderThanItsBoxIsDrawnWhole) {
    HFONT font = ui::gdi::MakeFont(14, FW_NORMAL, "Arial");
    ASSERT_TRUE(font);
    HGDIOBJ old = SelectObject(dc_, font);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    const RECT canvas{0, 0, 120, 20};
    const RECT box{40, 2, 73, 16};  // the trim readout's 33 pixels
    long ink[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
        FillRect(dc_, &canvas, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ui::gdi::DrawTextToFit(dc_, "+22.00", box, kReadout | (pass ? DT_NOCLIP : 0));
        ink[pass] = InkOf(dc_, canvas.right, canvas.bottom);
    }
    SelectObject(dc_, old);
    ui::gdi::Free(font);
    EXPECT_GT(ink[0], 0);
    EXPECT_EQ(ink[0], ink[1]) << "the box cut the readout";
}
