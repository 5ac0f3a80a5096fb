// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue's rule for its plural forms, as gettext writes it in the
// Plural-Forms header: "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && ...);".
// The expression is C: n, unsigned numbers, ! * / % + - < > <= >= == != &&
// || ?: and parentheses, evaluated in 64-bit unsigned numbers, as gettext does on Linux.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace srs::i18n {

class PluralRule {
public:
    // English's rule: one form for 1, another for every other number.
    PluralRule();

    // The rule of an expression; nothing when it is not one.
    static std::optional<PluralRule> Parse(std::string_view expression);

    // The rule of a Plural-Forms header's value ("nplurals=2; plural=n != 1;");
    // nothing when it is malformed.
    static std::optional<PluralRule> FromHeader(std::string_view pluralForms);

    // The form for n, counted from 0. A result the catalogue has no form for
    // is form 0, and a division by zero counts as 0, so no n is ever refused.
    std::size_t FormOf(unsigned long long n) const;

    std::size_t Forms() const { return forms_; }

private:
    enum class Op : unsigned char {
        Number,
        N,
        Not,
        Mul,
        Div,
        Mod,
        Add,
        Sub,
        Less,
        Greater,
        LessEq,
        GreaterEq,
        Equal,
        NotEqual,
        And,
        Or,
        Choose,
    };
    // The expression's tree in one vector: a node names its operands by
    // index, the root is the last node.
    struct Node {
        Op op;
        unsigned long long value = 0;
        std::size_t a = 0, b = 0, c = 0;
    };
    class Parser;

    unsigned long long Eval(std::size_t node, unsigned long long n) const;

    std::vector<Node> nodes_;
    std::size_t forms_ = 2;
};

} // namespace srs::i18n
