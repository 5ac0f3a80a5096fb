// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/transfer.h"
#include "update/messages.h"

#include <optional>

#include "cable/connection_check.h"
#include "update/inhibit.h"
#include "update/loader.h"

namespace srs {

namespace {

constexpr unsigned StartPauseMs = 20;
constexpr unsigned FramePauseMs = 10;
constexpr std::size_t DataFrames = 16;
constexpr std::size_t DataFrameSize = RomBlockDataSize / DataFrames;

// Block 1 is given up at its third rejection, later blocks at their fourth:
// the mark starts at the block count, which is block 1's BlocksLeft.
constexpr std::uint16_t RejectionLimit = 3;

// A cable that keeps losing frames of one block while every restart works
// would otherwise hold the window forever.
constexpr unsigned ResendLimit = 10;

// Which frame of a block got no valid reply.
enum class FailedFrame { None, Opening, Data, Commit };

struct BlockOutcome {
    FailedFrame failed = FailedFrame::None;
    int commitCode = -1;  // reply code of the commit, when it came
    bool stopped = false; // a stop was asked for before one of its frames
};

// The message for a frame that failed when communication was not restored.
const char* LostText(FailedFrame f) {
    switch (f) {
    case FailedFrame::Opening:
        return msg::NoCommunication;
    case FailedFrame::Data:
        return msg::CommunicationLost;
    default:
        return msg::CableSilent;
    }
}

// One frame of a block and its reply; nothing when a stop was asked for
// first, so that a frame goes out whole or not at all. sent tells that a
// block frame has gone out.
std::optional<Received> Exchange(CableLink& link, UpdateIO& ui, std::uint8_t command,
                                 const Bytes& data, bool& sent) {
    ui.Pause(FramePauseMs);
    if (ui.StopRequested()) return std::nullopt;
    if (!sent) ui.BlockFramesBegin();
    sent = true;
    link.SendDataFrame(command, data);
    return link.GetDataFrame();
}

BlockOutcome SendBlock(CableLink& link, UpdateIO& ui, const Bytes& image, std::size_t o,
                       bool& sent) {
    // The cable wants the trail byte first.
    const auto opening =
        Exchange(link, ui, CmdBlock, {image[o + RomBlockSize - 1], image[o]}, sent);
    if (!opening) return {FailedFrame::None, -1, true};
    if (!opening->good()) return {FailedFrame::Opening};
    for (std::size_t k = 0; k < DataFrames; ++k) {
        const auto first = image.begin() + static_cast<std::ptrdiff_t>(o + 1 + k * DataFrameSize);
        const auto data = Exchange(link, ui, CmdBlock, Bytes(first, first + DataFrameSize), sent);
        if (!data) return {FailedFrame::None, -1, true};
        if (!data->good()) return {FailedFrame::Data};
    }
    const auto header = image.begin() + RomHeaderOffset;
    const auto commit = Exchange(link, ui, CmdCommit, Bytes(header, header + RomHeaderSize), sent);
    if (!commit) return {FailedFrame::None, -1, true};
    if (!commit->good()) return {FailedFrame::Commit};
    return {FailedFrame::None, ReplyCode(commit->frame)};
}

struct Ending {
    const char* text; // a message's English text, shown through tr()
    bool completed;
    std::string detail = {};
    int block = 0;           // where it stopped, once a block frame went out
    bool incomplete = false; // the cable's firmware is now incomplete
};

Ending Stop(const char* text) {
    return {text, false};
}

// Brings the cable back after a failed frame; LinkLost tells how it went.
bool Restart(CableLink& link, UpdateState& s) {
    s.LinkLost = link.RestartCommunication() ? 0 : 1;
    return s.LinkLost == 0;
}

// What every stop after the first block frame adds: the cable took part of
// the file, and only a fresh start of the cable and of the whole update
// brings it back.
std::string IncompleteDetail(int block, int count, const std::string& file) {
    // TRANSLATORS: Detail of a message box that ends an update halfway: the block it stopped at
    // and the file's number of blocks.
    return Format(tr("The update stopped at block %d of %d. The cable's firmware is now "
                     "incomplete."),
                  block, count) +
           "\n" +
           (file.empty()
                // TRANSLATORS: The second line of the detail above.
                ? std::string(tr("The way back: switch the cable off and on, then run the update "
                                 "again with the same file."))
                // TRANSLATORS: The second line of the detail above; %s is the file's path.
                : Format(tr("The way back: switch the cable off and on, then run the update "
                            "again with the same file: %s"),
                         file.c_str()));
}

Ending Transfer(CableLink& link, UpdateIO& ui, UpdateState& s) {
    const Bytes& image = s.RomImage;
    const auto interrupted = [] {
        return Ending{msg::UpdateInterrupted, false,
                      // TRANSLATORS: Detail of "Update interrupted !" when it stopped in time.
                      tr("No block was sent: the cable's firmware is as it was.")};
    };
    s.BlockOffset = RomFirstBlock;
    ui.Pause(StartPauseMs);
    if (ui.StopRequested()) return interrupted();
    const RxStatus woke = link.WakeUp();
    if (ui.StopRequested()) return interrupted();
    // What the line did goes with the box: the way to the connection check.
    const auto noCommunication = [&] {
        Ending e = Stop(msg::NoCommunication);
        e.detail = SeenLineDetail(link.record(), ui.Where());
        return e;
    };
    if (woke != RxStatus::Good) return noCommunication();

    link.SendDataFrame(CmdStatus, {0x10});
    const Received status = link.GetDataFrame();
    if (!status.good()) return noCommunication();
    const std::uint8_t count = image[RomBlockCountOffset];
    s.BlocksLeft = count;
    if (ReplyCode(status.frame) != ReplyOk) return Stop(msg::FlashingDisabled);

    ui.SetFlashRange(count); // a file of no block: the views show it done at the end
    ui.SetFlashPosition(0);
    ui.UpdateProgressed();

    bool sent = false; // a block frame went out: the cable's firmware is being replaced
    // Every way to stop from here says where, once a block frame went out.
    const auto stop = [&](const char* text) -> Ending {
        const bool asked = ui.StopRequested(); // whatever else went wrong meanwhile
        if (!sent) return asked ? interrupted() : Stop(text);
        const int block = count - s.BlocksLeft + 1;
        return {asked ? msg::UpdateInterrupted : text, false,
                IncompleteDetail(block, count, s.RomFileName), block, true};
    };
    std::uint16_t rejectionMark = count;
    std::uint16_t rejections = 0;
    unsigned resends = 0;
    int position = 0;
    while (s.BlocksLeft > 0) {
        const BlockOutcome b = SendBlock(link, ui, image, s.BlockOffset, sent);
        if (b.stopped) return stop(msg::UpdateInterrupted);
        if (b.failed != FailedFrame::None) {
            if (resends >= ResendLimit) return stop(LostText(b.failed));
            if (!Restart(link, s)) return stop(LostText(b.failed));
            ++resends;
            continue; // the whole block again, from its opening
        }
        if (b.commitCode == ReplyOk) {
            --s.BlocksLeft;
            s.BlockOffset = static_cast<std::uint16_t>(s.BlockOffset + RomBlockSize);
            ui.SetFlashPosition(++position);
            ui.UpdateProgressed();
            link.line().Purge();
            resends = 0;
            continue;
        }
        // Rejections of one block count across the restarts between them.
        if (s.BlocksLeft == rejectionMark) {
            ++rejections;
        } else {
            rejectionMark = s.BlocksLeft;
            rejections = 0;
        }
        if (rejections >= RejectionLimit) return stop(msg::BlockCrcError);
        if (!Restart(link, s)) return stop(msg::CableSilent);
    }
    ui.SetFlashPosition(count > 0 ? count : 1); // full, whatever the block count
    return {msg::UpdateCompleted, true};
}

} // namespace

UpdateRun StartFlashing(CableLink& link, UpdateIO& ui, UpdateState& s) {
    UpdateRun r;
    // Whatever came in, never read past the image's end.
    if (const auto refusal = CheckRomImage(s.RomImage)) {
        ui.ShowMessage(refusal->text, tr(msg::Error), Icon::Error, refusal->detail);
        r.outcome = Outcome::FileRefused;
        return r;
    }
    ui.UpdateHoldsCable(true);
    const Ending o = [&] {
        // A computer that sleeps halfway leaves the cable without firmware.
        // Released before the outcome box, which may wait for a long time.
        const SleepInhibitor awake;
        return Transfer(link, ui, s);
    }();
    if (o.completed)
        ui.ShowMessage(tr(o.text), tr(msg::Info), Icon::Information);
    else
        ui.ShowMessage(tr(o.text), tr(msg::Error), Icon::Error, o.detail);
    ui.UpdateHoldsCable(false);
    r.outcome = OutcomeOf(msg::UpdateOutcomes, o.text);
    r.block = o.block;
    r.incomplete = o.incomplete;
    return r;
}

} // namespace srs
