// Writing to the device and FINALIZE: the window over UpdateDspLogic. The poll thread serves the
// write and FINALIZE through Flow(); FINALIZE's result comes back posted (0x803E).
#pragma once

#include "dialogs/dialog_window.h"
#include "dialogs/update_dsp_logic.h"

namespace dialogs {

class UpdateDspDlg : public DialogWindow {
public:
    UpdateDspDlg(HWND parent, int x, int y);
    void Start(int finalize, int atOnce, int finalizeThenClose) { logic_.Start(finalize, atOnce, finalizeThenClose); }
    int GetState() const { return logic_.GetState(); }
    bool Succeeded() const { return logic_.Succeeded(); }
    const UpdateDspLogic& Logic() const { return logic_; }
    // The write's and FINALIZE's request and run, as the poll thread serves them.
    UpdateDspLogic& Flow() { return logic_; }

protected:
    void Tick() override { logic_.OnTimer(); }
    void Clicked(DlgButton button) override { logic_.OnButton(button); }
    void OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UpdateDspLogic logic_{*this};
};

}  // namespace dialogs
