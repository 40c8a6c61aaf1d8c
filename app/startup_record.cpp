#include "app/startup_record.h"

#include <string>

#include "pages/display_chart.h"
#include "records/tuning_records.h"
#include "ui/btn_wnd.h"
#include "ui/frame_wnd.h"
#include "ui/gdi.h"
#include "ui/win.h"

namespace app {
namespace {

// The account of the buffers every frame window holds (its back buffer and its skin), over every
// frame of this thread, child or pop-up.
struct FrameBuffers {
    size_t frames = 0, back = 0, skin = 0, buttons = 0, buttonBytes = 0;
    // The response charts: their curves' points, their engines' arrays, their paint plans.
    size_t charts = 0, chartsWithCurves = 0, curves = 0, curvePoints = 0, engineWork = 0, engineKept = 0, enginePrefixes = 0,
           engineSections = 0, plans = 0;
};

BOOL CALLBACK CountFrame(HWND window, LPARAM p) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, ui::FrameWnd::kClassName) == 0) {
        if (auto* frame = ui::AttachedObject<ui::FrameWnd>(window)) {
            auto* sum = reinterpret_cast<FrameBuffers*>(p);
            ++sum->frames;
            sum->back += frame->BackBufferBytes();
            sum->skin += frame->SkinBytes();
            if (auto* chart = dynamic_cast<pages::DisplayChart*>(frame)) {
                const dsp::ResponseEngine::Held held = chart->Logic().Engine().HeldBytes();
                ++sum->charts;
                if (chart->Curves().PointBytes() > 0) ++sum->chartsWithCurves;
                sum->curvePoints += chart->Curves().PointBytes();
                for (const auto& curve : chart->Curves().Curves()) sum->curves += curve->count > 0 ? 1 : 0;
                sum->engineWork += held.work;
                sum->engineKept += held.kept;
                sum->enginePrefixes += held.prefixes;
                sum->engineSections += held.sections;
                sum->plans += chart->Logic().PlanBytes() + chart->Kept().OpBytes();
            }
        }
    } else if (lstrcmpA(name, ui::BtnWnd::kClassName) == 0) {
        if (auto* button = ui::AttachedObject<ui::BtnWnd>(window)) {
            auto* sum = reinterpret_cast<FrameBuffers*>(p);
            ++sum->buttons;
            sum->buttonBytes += button->BufferBytes();
        }
    }
    return TRUE;
}

BOOL CALLBACK CountFramesUnder(HWND window, LPARAM p) {
    CountFrame(window, p);
    EnumChildWindows(window, CountFrame, p);
    return TRUE;
}

// The blocks in use in the process's heaps (the C and C++ run-time allocate from them), walked
// once for the record.
size_t HeapBytesInUse() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    size_t bytes = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

// The record's last phase and the account of what the windows, the charts, the tuning and the
// heaps hold, then the record is written.
void FinishRecord() {
    os::MarkPhase("every window painted");
    FrameBuffers sum;
    EnumThreadWindows(GetCurrentThreadId(), CountFramesUnder, reinterpret_cast<LPARAM>(&sum));
    os::SetPhaseBytes("frame-windows", sum.frames);
    os::SetPhaseBytes("frame-back-buffers", sum.back);
    os::SetPhaseBytes("frame-skins", sum.skin);
    os::SetPhaseBytes("button-windows", sum.buttons);
    os::SetPhaseBytes("button-buffers-and-strips", sum.buttonBytes);
    os::SetPhaseBytes("all-bitmaps", ui::gdi::LiveBitmapBytes());
    for (const ui::gdi::AccountBytes& a : ui::gdi::BitmapAccounts()) {
        os::SetPhaseBytes(("bitmaps:" + std::string(a.name)).c_str(), a.bytes);
        os::SetPhaseBytes(("bitmap-count:" + std::string(a.name)).c_str(), static_cast<uint64_t>(a.bitmaps));
    }
    os::SetPhaseBytes("chart-curves", sum.curves);
    os::SetPhaseBytes("charts", sum.charts);
    os::SetPhaseBytes("charts-with-curves", sum.chartsWithCurves);
    os::SetPhaseBytes("chart-curve-points", sum.curvePoints);
    os::SetPhaseBytes("chart-engine-work-arrays", sum.engineWork);
    os::SetPhaseBytes("chart-engine-kept-responses", sum.engineKept);
    os::SetPhaseBytes("chart-engine-prefix-responses", sum.enginePrefixes);
    os::SetPhaseBytes("chart-engine-kept-sections", sum.engineSections);
    os::SetPhaseBytes("chart-plans", sum.plans);
    // The tuning the page holds: four presets of eight channel records and each record's
    // crossover sections.
    os::SetPhaseBytes("tuning-records", sizeof(model::DspPreset) * model::kPresetCount +
                                            sizeof(model::CrossoverSections) * model::kChannelCount *
                                                model::kPresetCount);
    os::SetPhaseBytes("heap-in-use", HeapBytesInUse());
    os::WritePhases();
}

}  // namespace

StartupRecord::StartupRecord() {
    // Each phase also notes the pixels of the live bitmaps, so that the record tells them from
    // the rest of the private bytes.
    os::SetPhaseGauge([]() -> uint64_t { return ui::gdi::LiveBitmapBytes(); });
    os::MarkPhase("WinMain");
}

void StartupRecord::Phase(const char* name) { os::MarkPhase(name); }

void StartupRecord::StepDone(const char* step) { os::MarkPhase(step); }

void StartupRecord::Created(const char* object) {
    if (os::PhasesOn()) os::MarkPhase((std::string(object) + " created").c_str());
}

void StartupRecord::MainWindowCreated(HWND main) {
    os::MarkPhase("main window creation returned");
    main_ = main;
    recording_ = os::PhasesOn();
    // UpdateWindow may have painted everything already; then this message ends the record.
    if (recording_) PostMessageA(main, WM_NULL, 0, 0);
}

void StartupRecord::Dispatched(const MSG& msg) {
    if (!recording_ || (msg.message != WM_PAINT && msg.message != WM_NULL)) return;
    if (!IsWindowVisible(main_) || (HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT)) return;
    recording_ = false;
    FinishRecord();
}

}  // namespace app
