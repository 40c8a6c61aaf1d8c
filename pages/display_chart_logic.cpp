/*
 * Computes frequency-response curves with a response engine, stores them in a curve list, and
 * turns each paint of that list into a paint plan for a callback. A channel's equaliser curve and
 * crossover curve use adjacent ids (crossover is equaliser + 1). Setting either one rebuilds a
 * "total" curve that adds the two point by point. The sum curve is built from whichever of each
 * listed speaker's curves are shown. Each computation writes into per-thread scratch rows, and
 * only the kept bins are copied into the list.
 */
#include "pages/display_chart_logic.h"

#include <algorithm>

#include "dsp/signal.h"
#include "model/tables.h"

namespace pages {

namespace {

// The rows a response is computed into before the curve list copies the kept bins: one pair for
// every chart of a thread, since each call fills what it hands over.
struct ResponseRows {
    std::vector<float> xs = std::vector<float>(dsp::kBinCount), ys = std::vector<float>(dsp::kBinCount);
};

ResponseRows& Rows() {
    // One instance per thread, reused by every call, so no call allocates rows and threads never
    // share them.
    static thread_local ResponseRows rows;
    return rows;
}

}  // namespace

// geometry_ and execute_ are declared before curves_, so both are ready before the curve list can
// call back into Execute.
DisplayChartLogic::DisplayChartLogic(bool customBackground,
                                     std::function<void(const dsp::PaintPlan&, bool)> execute)
    : custom_(customBackground),
      geometry_(customBackground ? dsp::kCustomChartGeometry : dsp::kDefaultChartGeometry),
      execute_(std::move(execute)),
      curves_([this](bool updateNow) { Execute(updateNow); }) {
    savedErrorMode_ = dsp::GetErrorMode();
    // The destructor restores the saved mode, so overlapping instances must be destroyed in
    // reverse order of creation to end on the original mode.
    dsp::SetErrorMode(2);
    // ShowSumResponse pushes one entry per triple; this reservation avoids growth up to four per
    // channel.
    speakers_.reserve(model::kChannelCount * 4);
    plan_.ops.reserve(64);
}

DisplayChartLogic::~DisplayChartLogic() { dsp::SetErrorMode(savedErrorMode_); }

size_t DisplayChartLogic::PlanBytes() const {
    // Capacity rather than size, so the figure is the memory the plan holds, not what the last
    // paint used.
    size_t bytes = plan_.ops.capacity() * sizeof(dsp::PaintOp);
    for (const dsp::PaintPlan::Thinned& t : plan_.thinned) bytes += t.points.capacity() * sizeof(dsp::ChartPoint);
    return bytes;
}

void DisplayChartLogic::Execute(bool updateNow) {
    // The plan is rebuilt in place, so its reserved storage is reused.
    dsp::MakePaintPlan(curves_, geometry_, plan_);
    ++paints_;
    // Without a callback, the plan is still built and counted.
    if (execute_) execute_(plan_, updateNow);
}

void DisplayChartLogic::SetZoom(float v) {
    // For example, v = 1.5 sets the axis to -18 .. +18.
    curves_.SetRange(-(v * 12.0f), v * 12.0f);
    Paint(true);
}

void DisplayChartLogic::UpdateTotal(uint32_t equaliserId, uint32_t crossoverId) {
    auto& [xs, ys] = Rows();
    const dsp::ChartCurve* e = curves_.FindCurve(equaliserId);
    const dsp::ChartCurve* x = curves_.FindCurve(crossoverId);
    // If either curve is missing or empty, the total is left as it was.
    if (!e || !x || e->count < 1 || x->count < 1) return;
    // Uses the shorter curve less its last three points; counts of 200 and 180 give 177.
    const int n = std::min(e->count - 3, x->count - 3);
    // A bypassed equaliser adds nothing to what the channel plays.
    const bool flat = e->bypassed;
    for (int i = 0; i < n; ++i) {
        // Both curves start at kFirstKeptBin, so index i is the same bin in each.
        xs[i] = e->points[i].x;
        ys[i] = flat ? x->points[i].y : e->points[i].y + x->points[i].y;
    }
    const int32_t id = static_cast<int32_t>(equaliserId);
    // Built in the same form that ShowSumResponse looks up for its total check.
    const uint32_t total = static_cast<uint32_t>(
        model::ParamIndex(1024, model::ParamIndexSlot(id), model::ParamIndexChannel(id)));
    curves_.SetCurve(total, dsp::kKindTotal, xs.data(), ys.data(), n, dsp::kCloseToBottom, false);
    curves_.SetCurveFillArgb(total, 120, 120, 255, 120, false);
    curves_.SetCurveLineArgb(total, 200, 200, 250, 205, false);
}

void DisplayChartLogic::ShowResponse(uint32_t id, const model::BiquadSection* sections, int count,
                                     bool repaint, bool bypassed) {
    auto& [xs, ys] = Rows();
    // Fills every bin; only the kKeptBins bins from kFirstKeptBin onward are handed to the list.
    engine_.ComputeSectionsResponse(sections, count, xs.data(), ys.data(), dsp::kKeptRange);
    curves_.SetCurve(id, dsp::kKindEqualiser, xs.data() + dsp::kFirstKeptBin,
                     ys.data() + dsp::kFirstKeptBin, dsp::kKeptBins, dsp::kCloseToZero, repaint);
    // Set before UpdateTotal, which reads this flag to treat the equaliser as flat.
    if (dsp::ChartCurve* c = curves_.FindCurve(id)) c->bypassed = bypassed;
    UpdateTotal(id, id + 1);
}

void DisplayChartLogic::ShowCrossoverResponse(uint32_t id, const model::CrossoverParams& block,
                                              const model::CrossoverSections& sections, bool repaint) {
    auto& [xs, ys] = Rows();
    engine_.ComputeCrossoverResponse(block, sections, xs.data(), ys.data(), dsp::kKeptRange);
    // An unset type, a full-range type or an unset model closes the curve at 0 dB; any other block
    // closes it at the bottom.
    const bool flat = block.FilterType == -1 || block.FilterType == model::kFullRange ||
                      block.FilterModel == -1;
    curves_.SetCurve(id, dsp::kKindCrossover, xs.data() + dsp::kFirstKeptBin,
                     ys.data() + dsp::kFirstKeptBin, dsp::kKeptBins,
                     flat ? dsp::kCloseToZero : dsp::kCloseToBottom, repaint);
    UpdateTotal(id - 1, id);
}

void DisplayChartLogic::ShowSumResponse(bool show, const model::DspChannelRecord* records,
                                        const model::CrossoverSections* sections,
                                        const int32_t* triples, int count, bool repaint) {
    // Missing or empty input skips the computation, but ShowCurve below still runs, so show false
    // always hides the sum.
    if (show && triples && count > 0 && records && sections) {
        auto& [xs, ys] = Rows();
        speakers_.clear();
        for (int i = 0; i < count; ++i) {
            // The triples are a flat array, three values per speaker: position, kind, output.
            const int p = triples[3 * i], k = triples[3 * i + 1], o = triples[3 * i + 2];
            const bool e = curves_.IsCurveShown(static_cast<uint32_t>(model::ParamIndex(0, k, p)));
            const bool x = curves_.IsCurveShown(static_cast<uint32_t>(model::ParamIndex(1, k, p)));
            const bool t = curves_.IsCurveShown(static_cast<uint32_t>(model::ParamIndex(1024, k, p)));
            dsp::SumPart part = dsp::SumPart::kNone;
            // A shown total, or both parts shown, sums the whole chain; a speaker with nothing
            // shown is still listed as kNone.
            if (t || (e && x))
                part = dsp::SumPart::kChain;
            else if (e)
                part = dsp::SumPart::kEqualiser;
            else if (x)
                part = dsp::SumPart::kCrossover;
            speakers_.push_back({o, part});
        }
        engine_.ComputeSum(records, sections, speakers_.data(), static_cast<int>(speakers_.size()),
                           xs.data(), ys.data(), dsp::kKeptRange);
        curves_.SetCurve(dsp::kSumId, dsp::kKindSum, xs.data() + dsp::kFirstKeptBin,
                         ys.data() + dsp::kFirstKeptBin, dsp::kKeptBins, dsp::kCloseRepeatLast, false);
        curves_.SetCurveFillArgb(dsp::kSumId, 120, 120, 120, 120, false);
        curves_.SetCurveLineArgb(dsp::kSumId, 20, 20, 255, 180, false);
    }
    curves_.ShowCurve(dsp::kSumId, show, repaint);
}

}  // namespace pages
