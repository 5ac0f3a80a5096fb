// SPDX-License-Identifier: GPL-3.0-or-later
// What each message a procedure shows stands for: one outcome per text, the
// same one in every procedure that shows it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cable/messages.h"
#include "faults/messages.h"
#include "update/messages.h"

namespace srs {
namespace {

enum class Procedure { Identity, FaultRead, Update };

template <std::size_t N> std::vector<MessageOutcome> Entries(const MessageOutcome (&table)[N]) {
    return {table, table + N};
}

std::vector<MessageOutcome> TableOf(Procedure p) {
    switch (p) {
    case Procedure::Identity:
        return Entries(msg::IdentityOutcomes);
    case Procedure::FaultRead:
        return Entries(msg::FaultReadOutcomes);
    case Procedure::Update:
        return Entries(msg::UpdateOutcomes);
    }
    return {};
}

TEST(MessageOutcomes, EachTextStandsForOneOutcome) {
    const struct {
        Procedure procedure;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {Procedure::Identity, "Can`t open COM1 port !", Outcome::PortRefused},
        {Procedure::Identity, "No communication. Turn power OFF/ON !", Outcome::NoAnswer},
        {Procedure::FaultRead, "Select vehicle type !", Outcome::NoVehicle},
        {Procedure::FaultRead, "Can`t open COM1 port !", Outcome::PortRefused},
        {Procedure::FaultRead, "No communication, power OFF/ON !", Outcome::NoAnswer},
        {Procedure::FaultRead, "No communication !", Outcome::RefusedReply},
        {Procedure::Update, "Open file first !", Outcome::FileRefused},
        {Procedure::Update, "File is to Big !", Outcome::FileRefused},
        {Procedure::Update, "Unknown file format !", Outcome::FileRefused},
        {Procedure::Update, "File is too short !", Outcome::FileRefused},
        {Procedure::Update, "Can`t read file !", Outcome::FileRefused},
        {Procedure::Update, "Can`t open COM1 port !", Outcome::PortRefused},
        {Procedure::Update, "No communication !", Outcome::RefusedReply},
        {Procedure::Update, "Flashing disabled !", Outcome::FlashingDisabled},
        {Procedure::Update, "Communication lost !", Outcome::NoAnswer},
        {Procedure::Update, "Cable is silent\rTurn power OFF/ON", Outcome::NoAnswer},
        {Procedure::Update, "  Block CRC error !\r  File is corrupted.", Outcome::BlockCrcError},
        {Procedure::Update, "Update completed successfully !", Outcome::Done},
        {Procedure::Update, "Update interrupted !", Outcome::Stopped},
    };
    std::map<Procedure, std::set<std::string>> listed;
    std::map<std::string, Outcome> across;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto table = TableOf(c.procedure);
        std::size_t found = 0;
        for (const MessageOutcome& m : table)
            if (c.text == m.text) {
                ++found;
                EXPECT_EQ(m.outcome, c.outcome);
            }
        EXPECT_EQ(found, 1u) << "once in its procedure's table";
        listed[c.procedure].insert(c.text);
        // A text two procedures show says the same in both.
        const auto [it, first] = across.emplace(c.text, c.outcome);
        if (!first) {
            EXPECT_EQ(it->second, c.outcome);
        }
    }
    // Every text a table holds is one of the rows above.
    for (const Procedure p : {Procedure::Identity, Procedure::FaultRead, Procedure::Update})
        EXPECT_EQ(TableOf(p).size(), listed[p].size());
}

} // namespace
} // namespace srs
