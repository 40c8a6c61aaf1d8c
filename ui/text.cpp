#include "ui/text.h"

#include "ui/text_gdiplus.h"

#include "os/phases.h"

#include <map>
#include <string>

namespace ui {

namespace gp {

long& LiveCounter() {
    static long live = 0;
    return live;
}

bool MakeSolidBrush(uint32_t argb, Brush& out) {
    Gdiplus::GpSolidFill* fill = nullptr;
    const GpStatus made = flat::GdipCreateSolidFill(argb, &fill);
    *out.Out() = fill;
    return out.Made(made);
}

}  // namespace gp

namespace {

using namespace gp;

// Families tried, in order, after the one asked for.
constexpr const wchar_t* kFallbackFamilies[] = {
    L"Arial", L"Liberation Sans", L"DejaVu Sans", L"Tahoma", L"Verdana", L"Microsoft Sans Serif",
    L"MS Sans Serif",
};

bool MakeFamily(const wchar_t* name, Family& out) {
    return name && out.Made(flat::GdipCreateFontFamilyFromName(name, nullptr, out.Out()));
}

// The asked family, else the first fallback GDI+ knows, else the generic sans serif (a clone, so
// that freeing it is like freeing any other family).
// Each asked name remembers the fallback that served it: a missing face is looked up once, not
// on every drawing (the chart draws its labels on every paint).
bool FindFamily(const wchar_t* name, Family& out) {
    static std::map<std::wstring, std::wstring> served;  // UI thread only
    const std::wstring asked = name ? name : L"";
    const auto known = served.find(asked);
    if (known != served.end() && MakeFamily(known->second.c_str(), out)) return true;
    if (MakeFamily(name, out)) return true;
    for (const wchar_t* fallback : kFallbackFamilies) {
        if (MakeFamily(fallback, out)) {
            served[asked] = fallback;
            return true;
        }
    }
    Gdiplus::GpFontFamily* generic = nullptr;
    if (flat::GdipGetGenericFontFamilySansSerif(&generic) != Gdiplus::Ok || !generic) return false;
    return out.Made(flat::GdipCloneFontFamily(generic, out.Out()));
}

}  // namespace

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
}

GdiplusSession::~GdiplusSession() {
    if (token_) Gdiplus::GdiplusShutdown(token_);
}

std::wstring Widen(const char* text) {
    if (!text || !*text) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return std::wstring();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

std::wstring ResolvedFontFamily(const wchar_t* family) {
    Family f;
    if (!FindFamily(family, f)) return std::wstring();
    WCHAR name[LF_FACESIZE] = {};
    flat::GdipGetFamilyName(f.get(), name, LANG_NEUTRAL);
    return name;
}

namespace {

// What a drawing and a measurement of one text share: the Graphics on the DC, the font, the
// string format and the layout box, all made from the style the same way.
struct PreparedText {
    std::wstring wide;
    Graphics graphics;
    Family family;
    Font font;
    StringFormat format;
    Gdiplus::RectF box;
    INT length = 0;
};

bool Prepare(HDC dc, const char* text, const RECT& layout, const TextStyle& style, PreparedText& t) {
    t.wide = Widen(text);
    if (!dc || t.wide.empty()) return false;
    if (!t.graphics.Made(flat::GdipCreateFromHDC(dc, t.graphics.Out()))) return false;
    flat::GdipSetTextRenderingHint(t.graphics.get(), static_cast<Gdiplus::TextRenderingHint>(style.hint));
    flat::GdipSetSmoothingMode(t.graphics.get(), Gdiplus::SmoothingModeAntiAlias);
    if (!FindFamily(style.family, t.family)) return false;
    const INT fontStyle = style.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
    if (!t.font.Made(flat::GdipCreateFont(t.family.get(), style.points, fontStyle, Gdiplus::UnitPoint,
                                          t.font.Out())))
        return false;
    if (style.formatFlags >= 0) {
        if (!t.format.Made(flat::GdipCreateStringFormat(style.formatFlags, LANG_NEUTRAL, t.format.Out())))
            return false;
        flat::GdipSetStringFormatAlign(t.format.get(), static_cast<Gdiplus::StringAlignment>(style.alignment));
    }
    // From a point, GDI+ lays the text out in a box without size: no wrapping, no clipping.
    t.box = Gdiplus::RectF(static_cast<Gdiplus::REAL>(layout.left), static_cast<Gdiplus::REAL>(layout.top),
                           style.atPoint ? 0.0f : static_cast<Gdiplus::REAL>(layout.right - layout.left),
                           style.atPoint ? 0.0f : static_cast<Gdiplus::REAL>(layout.bottom - layout.top));
    t.length = static_cast<INT>(style.maxChars >= 0 && static_cast<size_t>(style.maxChars) < t.wide.size()
                                    ? static_cast<size_t>(style.maxChars)
                                    : t.wide.size());
    return true;
}

}  // namespace

bool DrawTextAntialiased(HDC dc, const char* text, const RECT& layout, const TextStyle& style) {
    os::PhaseTimer timer("GDI+-texts-drawn");
    PreparedText t;
    if (!Prepare(dc, text, layout, style, t)) return false;
    Brush brush;
    if (!MakeSolidBrush(style.argb, brush)) return false;
    return flat::GdipDrawString(t.graphics.get(), t.wide.c_str(), t.length, t.font.get(), &t.box, t.format.get(),
                                brush.get()) == Gdiplus::Ok;
}

bool MeasureTextAntialiased(HDC dc, const char* text, const RECT& layout, const TextStyle& style,
                            TextExtent* extent) {
    PreparedText t;
    if (!extent || !Prepare(dc, text, layout, style, t)) return false;
    // The line's own extent: laid out without a box, where nothing wraps or is cut.
    const Gdiplus::RectF open(t.box.X, t.box.Y, 0.0f, 0.0f);
    Gdiplus::RectF whole;
    if (flat::GdipMeasureString(t.graphics.get(), t.wide.c_str(), t.length, t.font.get(), &open, t.format.get(),
                                &whole, nullptr, nullptr) != Gdiplus::Ok)
        return false;
    extent->width = whole.Width;
    extent->height = whole.Height;
    // GDI+ lays a line out with a sixth of the font's em as blank space at each end.
    Gdiplus::REAL dpi = 96.0f;
    flat::GdipGetDpiX(t.graphics.get(), &dpi);
    extent->padding = style.points * dpi / 72.0f / 6.0f;
    extent->characters = t.length;
    return true;
}

long LiveGdiplusObjects() { return LiveCounter(); }

}  // namespace ui
