// Writing the whole tuning to the device, and FINALIZE: the question (or none), the run the poll
// thread performs, the bar, the result, and the user's answer as 0x8036 (0, x) to the main window.
//
// Threads: the user interface thread calls Start, the timer, the buttons and the result, and raises
// and withdraws the main window's request; the poll thread reads the request and the state and
// calls SetStateAndSend and RunFinalize, and reports only by posting.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "dialogs/dialog_view.h"
#include "link/poll_flows.h"

namespace devlink {
class UsbLink;
}

namespace dialogs {

constexpr const char* kOverwriteQuestion =
    "This operation will overwrite current 'darvix' settings. Press 'Yes' to proceed.";
constexpr const char* kUpdateSuccessText = "'darvix' successfully updated.";
constexpr const char* kUpdateFailureText = "'darvix' update failed.";
// On the way out a failed FINALIZE keeps the program open, so that the changes are not lost.
constexpr const char* kUpdateFailedKeptText =
    "'darvix' update failed. Your changes were not stored; the program stays open.";
// What the FINALIZE warning image says.
constexpr const char* kFinalizeWarningText =
    "FINALIZE stores the current settings in 'darvix' permanently. Press 'Yes' to proceed.";

class UpdateDspLogic : public devlink::PollUpdate {
public:
    static constexpr uint32_t kTimerMs = 50;
    static constexpr int kWriteTicks = 3000;  // 150 s
    static constexpr int kFinalizeTimeoutMs = 120000;
    // A FINALIZE whose result has not come after this many ticks (150 s, longer than the poll
    // thread's 120 s wait for the reply with its gate and pacing) has no poll thread serving it.
    static constexpr int kFinalizeTicks = 3000;
    static constexpr int kBarRange = 20;
    static constexpr int kWarningX = 39, kWarningY = 35;
    static constexpr TextBox kQuestionBox{20, 50, 280, 150};
    // The client area less 5 left and right, 35 at the top and 55 at the bottom, moved by
    // (40, 60), 40 narrower; a success 25 higher.
    static constexpr TextBox kFailureBox{45, 95, 295, 225};
    static constexpr TextBox kSuccessBox{45, 70, 295, 200};

    explicit UpdateDspLogic(DialogView& view) : view_(view) {}

    // finalize: FINALIZE (else the write), after a question; atOnce: the write without a question
    // (after a load or a copy); finalizeThenClose: FINALIZE without a question, then the program
    // closes.
    void Start(int finalize, int atOnce, int finalizeThenClose);
    void OnTimer();
    void OnButton(DlgButton button);
    // 0x803E from the poll thread.
    void OnFinalizeResult(int failed, uint32_t result);

    // The main window's request to the poll thread, from the dialog's start until its end: the
    // write, or FINALIZE.
    void Request(bool finalize) { (finalize ? finalize_ : write_).store(1); }
    void EndRequest() {
        finalize_.store(0);
        write_.store(0);
    }

    // Poll thread.
    bool WriteRequested() const override { return write_.load() != 0; }
    bool FinalizeRequested() const override { return finalize_.load() != 0; }
    int GetState() const override { return state_.load(); }
    // Stores the state; with a link, kBegun sends 0xA5 and kEnded sends 0xA6.
    void SetStateAndSend(devlink::UsbLink* link, int state) override;
    // Only a FINALIZE that is running and not yet given up (kRunning); anything else sends nothing.
    void RunFinalize(devlink::UsbLink& link) override;

    // The outcome of the last run, for the main window when the dialog ends.
    bool Succeeded() const { return succeeded_; }
    uint32_t ResultWord() const { return result_; }
    bool Running() const { return running_; }
    bool Finalizing() const { return finalizing_ != 0; }
    bool Closing() const { return closing_ != 0; }
    int Ticks() const { return ticks_; }

private:
    void StartRun();
    void ShowResult(bool success);

    DialogView& view_;
    std::atomic<int> write_{0};
    std::atomic<int> finalize_{0};
    std::atomic<int> state_{kIdle};
    // Set by the poll thread when the write ended on a link that failed or closed under it.
    std::atomic<int> writeLost_{0};
    int finalizing_ = 0, atOnce_ = 0, closing_ = 0;
    int ticks_ = 0;
    uint32_t result_ = 0;
    bool succeeded_ = false;
    bool running_ = false;
};

}  // namespace dialogs
