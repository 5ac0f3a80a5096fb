// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/taskbar.h"

#include <shobjidl.h>

#include <algorithm>

namespace srs::win32 {

namespace {

class SystemTaskbarList final : public TaskbarProgress {
public:
    ~SystemTaskbarList() override {
        if (list_ != nullptr) list_->Release();
    }
    void Show(HWND window, OutsideProgress state, int percent) override {
        // Made at the first use: by then the window has its button.
        if (list_ == nullptr && !tried_) {
            tried_ = true;
            void* p = nullptr;
            if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_ITaskbarList3, &p))) {
                list_ = static_cast<ITaskbarList3*>(p);
                if (FAILED(list_->HrInit())) {
                    list_->Release();
                    list_ = nullptr;
                }
            }
        }
        if (list_ == nullptr) return;
        switch (state) {
        case OutsideProgress::Normal:
            list_->SetProgressState(window, TBPF_NORMAL);
            list_->SetProgressValue(window, static_cast<ULONGLONG>(std::clamp(percent, 0, 100)),
                                    100);
            break;
        case OutsideProgress::Error:
            list_->SetProgressState(window, TBPF_ERROR);
            break;
        case OutsideProgress::None:
            list_->SetProgressState(window, TBPF_NOPROGRESS);
            break;
        }
    }

private:
    ITaskbarList3* list_ = nullptr;
    bool tried_ = false;
};

} // namespace

std::unique_ptr<TaskbarProgress> SystemTaskbar() {
    return std::make_unique<SystemTaskbarList>();
}

} // namespace srs::win32
