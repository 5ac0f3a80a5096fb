// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/transfer.h"
#include "cable/messages.h"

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
    int commitCode = -1; // reply code of the commit, when it came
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

Received Exchange(CableLink& link, std::uint8_t command, const Bytes& data) {
    link.ui().Pause(FramePauseMs);
    link.SendDataFrame(command, data);
    return link.GetDataFrame();
}

BlockOutcome SendBlock(CableLink& link, const Bytes& image, std::size_t o) {
    // The cable wants the trail byte first.
    if (!Exchange(link, CmdBlock, {image[o + RomBlockSize - 1], image[o]}).good())
        return {FailedFrame::Opening};
    for (std::size_t k = 0; k < DataFrames; ++k) {
        const auto first = image.begin() + static_cast<std::ptrdiff_t>(o + 1 + k * DataFrameSize);
        if (!Exchange(link, CmdBlock, Bytes(first, first + DataFrameSize)).good())
            return {FailedFrame::Data};
    }
    const auto header = image.begin() + RomHeaderOffset;
    const Received commit = Exchange(link, CmdCommit, Bytes(header, header + RomHeaderSize));
    if (!commit.good()) return {FailedFrame::Commit};
    return {FailedFrame::None, ReplyCode(commit.frame)};
}

struct Outcome {
    const char* text;
    bool completed;
};

Outcome Stop(const char* text) {
    return {text, false};
}

// Brings the cable back after a failed frame; LinkLost tells how it went.
bool Restart(CableLink& link, UpdateState& s) {
    s.LinkLost = link.RestartCommunication() ? 0 : 1;
    return s.LinkLost == 0;
}

Outcome Transfer(CableLink& link, UpdateState& s) {
    UserIO& ui = link.ui();
    const Bytes& image = s.RomImage;
    s.BlockOffset = RomFirstBlock;
    ui.Pause(StartPauseMs);
    if (link.WakeUp() != RxStatus::Good) return Stop(msg::NoCommunication);

    link.SendDataFrame(CmdStatus, {0x10});
    const Received status = link.GetDataFrame();
    if (!status.good()) return Stop(msg::NoCommunication);
    const std::uint8_t count = image[RomBlockCountOffset];
    s.BlocksLeft = count;
    if (ReplyCode(status.frame) != ReplyOk) return Stop(msg::FlashingDisabled);

    // A bar of 0..0 would show as busy rather than as done.
    const int range = count > 0 ? count : 1;
    ui.SetFlashRange(range);
    ui.SetFlashPosition(0);
    ui.RepaintMain();

    std::uint16_t rejectionMark = count;
    std::uint16_t rejections = 0;
    unsigned resends = 0;
    int position = 0;
    while (s.BlocksLeft > 0) {
        const BlockOutcome b = SendBlock(link, image, s.BlockOffset);
        if (b.failed != FailedFrame::None) {
            if (resends >= ResendLimit) return Stop(LostText(b.failed));
            if (!Restart(link, s)) return Stop(LostText(b.failed));
            ++resends;
            continue; // the whole block again, from its opening
        }
        if (b.commitCode == ReplyOk) {
            --s.BlocksLeft;
            s.BlockOffset = static_cast<std::uint16_t>(s.BlockOffset + RomBlockSize);
            ui.SetFlashPosition(++position);
            ui.RepaintMain();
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
        if (rejections >= RejectionLimit) return Stop(msg::BlockCrcError);
        if (!Restart(link, s)) return Stop(msg::CableSilent);
    }
    ui.SetFlashPosition(range); // full, whatever the block count
    return {msg::UpdateCompleted, true};
}

} // namespace

void StartFlashing(CableLink& link, UpdateState& s) {
    UserIO& ui = link.ui();
    // Whatever came in, never read past the image's end.
    if (const auto refusal = CheckRomImage(s.RomImage)) {
        ui.ShowMessage(refusal->text, msg::Error, Icon::Error, refusal->detail);
        return;
    }
    ui.SetCableButtonsEnabled(false);
    const Outcome o = [&] {
        // A computer that sleeps halfway leaves the cable without firmware.
        // Released before the outcome box, which may wait for a long time.
        const SleepInhibitor awake;
        return Transfer(link, s);
    }();
    if (o.completed)
        ui.ShowMessage(o.text, msg::Info, Icon::Information);
    else
        ui.ShowMessage(o.text, msg::Error, Icon::Error);
    ui.SetCableButtonsEnabled(true);
}

} // namespace srs
