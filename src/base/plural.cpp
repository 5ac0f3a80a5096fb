// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/plural.h"

namespace srs::i18n {

namespace {

// Deeper nesting than any language's rule needs is refused rather than
// followed down the stack.
constexpr int DepthLimit = 64;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Recursive descent, one function per level of C's precedence: ?: (to the
// right), ||, &&, == !=, < > <= >=, + -, * / %, then ! and the atoms.
class PluralRule::Parser {
public:
    Parser(std::string_view text, std::vector<Node>& nodes) : s_(text), nodes_(nodes) {}

    bool Whole() {
        if (!Conditional()) return false;
        Skip();
        return at_ == s_.size();
    }

private:
    void Skip() {
        while (at_ < s_.size() && IsSpace(s_[at_]))
            ++at_;
    }
    bool Take(std::string_view token) {
        Skip();
        if (s_.substr(at_, token.size()) != token) return false;
        at_ += token.size();
        return true;
    }
    // A one-character operator that is not the start of a longer one.
    bool TakeAlone(char c, char notFollowedBy) {
        Skip();
        if (at_ >= s_.size() || s_[at_] != c) return false;
        if (at_ + 1 < s_.size() && s_[at_ + 1] == notFollowedBy) return false;
        ++at_;
        return true;
    }
    std::size_t Add(Node n) {
        nodes_.push_back(n);
        return nodes_.size() - 1;
    }
    bool Binary(Op op, bool (Parser::*operand)(), std::size_t& left) {
        std::size_t right = 0;
        if (!(this->*operand)()) return false;
        right = nodes_.size() - 1;
        left = Add({op, 0, left, right, 0});
        return true;
    }

    bool Conditional() {
        if (++depth_ > DepthLimit) return false;
        if (!Or()) return false;
        std::size_t cond = nodes_.size() - 1;
        if (Take("?")) {
            if (!Conditional()) return false;
            const std::size_t yes = nodes_.size() - 1;
            if (!Take(":") || !Conditional()) return false;
            const std::size_t no = nodes_.size() - 1;
            cond = Add({Op::Choose, 0, cond, yes, no});
        }
        --depth_;
        return true;
    }
    bool Or() {
        if (!And()) return false;
        std::size_t left = nodes_.size() - 1;
        while (Take("||"))
            if (!Binary(Op::Or, &Parser::And, left)) return false;
        return true;
    }
    bool And() {
        if (!Equality()) return false;
        std::size_t left = nodes_.size() - 1;
        while (Take("&&"))
            if (!Binary(Op::And, &Parser::Equality, left)) return false;
        return true;
    }
    bool Equality() {
        if (!Comparison()) return false;
        std::size_t left = nodes_.size() - 1;
        for (;;) {
            Op op{};
            if (Take("=="))
                op = Op::Equal;
            else if (Take("!="))
                op = Op::NotEqual;
            else
                return true;
            if (!Binary(op, &Parser::Comparison, left)) return false;
        }
    }
    bool Comparison() {
        if (!Sum()) return false;
        std::size_t left = nodes_.size() - 1;
        for (;;) {
            Op op{};
            if (Take("<="))
                op = Op::LessEq;
            else if (Take(">="))
                op = Op::GreaterEq;
            else if (Take("<"))
                op = Op::Less;
            else if (Take(">"))
                op = Op::Greater;
            else
                return true;
            if (!Binary(op, &Parser::Sum, left)) return false;
        }
    }
    bool Sum() {
        if (!Product()) return false;
        std::size_t left = nodes_.size() - 1;
        for (;;) {
            Op op{};
            if (Take("+"))
                op = Op::Add;
            else if (Take("-"))
                op = Op::Sub;
            else
                return true;
            if (!Binary(op, &Parser::Product, left)) return false;
        }
    }
    bool Product() {
        if (!Unary()) return false;
        std::size_t left = nodes_.size() - 1;
        for (;;) {
            Op op{};
            if (Take("*"))
                op = Op::Mul;
            else if (Take("/"))
                op = Op::Div;
            else if (Take("%"))
                op = Op::Mod;
            else
                return true;
            if (!Binary(op, &Parser::Unary, left)) return false;
        }
    }
    bool Unary() {
        if (TakeAlone('!', '=')) {
            if (++depth_ > DepthLimit || !Unary()) return false;
            --depth_;
            Add({Op::Not, 0, nodes_.size() - 1, 0, 0});
            return true;
        }
        return Atom();
    }
    bool Atom() {
        if (Take("(")) {
            if (!Conditional()) return false;
            return Take(")");
        }
        if (Take("n")) {
            Add({Op::N, 0, 0, 0, 0});
            return true;
        }
        Skip();
        if (at_ >= s_.size() || !IsDigit(s_[at_])) return false;
        unsigned long long v = 0;
        while (at_ < s_.size() && IsDigit(s_[at_]))
            v = v * 10 + static_cast<unsigned long long>(s_[at_++] - '0');
        Add({Op::Number, v, 0, 0, 0});
        return true;
    }

    std::string_view s_;
    std::size_t at_ = 0;
    int depth_ = 0;
    std::vector<Node>& nodes_;
};

PluralRule::PluralRule() {
    nodes_ = {{Op::N, 0, 0, 0, 0}, {Op::Number, 1, 0, 0, 0}, {Op::NotEqual, 0, 0, 1, 0}};
}

std::optional<PluralRule> PluralRule::Parse(std::string_view expression) {
    PluralRule rule;
    rule.nodes_.clear();
    Parser p(expression, rule.nodes_);
    if (!p.Whole() || rule.nodes_.empty()) return std::nullopt;
    return rule;
}

std::optional<PluralRule> PluralRule::FromHeader(std::string_view pluralForms) {
    const auto forms = pluralForms.find("nplurals=");
    const auto plural =
        pluralForms.find("plural=", forms == std::string_view::npos ? 0 : forms + 9);
    if (forms == std::string_view::npos || plural == std::string_view::npos) return std::nullopt;
    std::size_t count = 0, at = forms + 9;
    while (at < pluralForms.size() && IsSpace(pluralForms[at]))
        ++at;
    const std::size_t digits = at;
    while (at < pluralForms.size() && IsDigit(pluralForms[at]) && count < 1000)
        count = count * 10 + static_cast<std::size_t>(pluralForms[at++] - '0');
    if (at == digits || count == 0 || count >= 1000) return std::nullopt;
    std::string_view expression = pluralForms.substr(plural + 7);
    expression = expression.substr(0, expression.find_first_of(";\n"));
    auto rule = Parse(expression);
    if (rule) rule->forms_ = count;
    return rule;
}

std::size_t PluralRule::FormOf(unsigned long long n) const {
    const unsigned long long form = Eval(nodes_.size() - 1, n);
    return form < forms_ ? static_cast<std::size_t>(form) : 0;
}

unsigned long long PluralRule::Eval(std::size_t i, unsigned long long n) const {
    const Node& x = nodes_[i];
    switch (x.op) {
    case Op::Number:
        return x.value;
    case Op::N:
        return n;
    case Op::Not:
        return Eval(x.a, n) == 0 ? 1 : 0;
    case Op::And:
        return Eval(x.a, n) != 0 && Eval(x.b, n) != 0 ? 1 : 0;
    case Op::Or:
        return Eval(x.a, n) != 0 || Eval(x.b, n) != 0 ? 1 : 0;
    case Op::Choose:
        return Eval(x.a, n) != 0 ? Eval(x.b, n) : Eval(x.c, n);
    default:
        break;
    }
    const unsigned long long a = Eval(x.a, n), b = Eval(x.b, n);
    switch (x.op) {
    case Op::Mul:
        return a * b;
    case Op::Div:
        return b == 0 ? 0 : a / b;
    case Op::Mod:
        return b == 0 ? 0 : a % b;
    case Op::Add:
        return a + b;
    case Op::Sub:
        return a - b;
    case Op::Less:
        return a < b ? 1 : 0;
    case Op::Greater:
        return a > b ? 1 : 0;
    case Op::LessEq:
        return a <= b ? 1 : 0;
    case Op::GreaterEq:
        return a >= b ? 1 : 0;
    case Op::Equal:
        return a == b ? 1 : 0;
    case Op::NotEqual:
        return a != b ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace srs::i18n
