#pragma once
// Regular expressions over UTF-16 text, standing in for the platform's regular-expression object.
// Dialect, that of the scripting engine's RegExp (ECMAScript-like):
// - lazy quantifiers; \w is ASCII letters, digits and underscore only; `.` matches everything but the
//   line feed (a CR included); [] matches nothing and [^] any character; a "[" inside a class is
//   itself.
// - In multi-line mode ^ and $ also match after and before every line feed and every CR, each on its
//   own: "^b$" is found once in "a\r\nb\r\nc", and between CR and LF lies an empty line.
// - Escapes: \b \B \d \D \s \S \w \W \f \n \r \t, \v the vertical tab (U+000B), \cA to \cZ (either
//   case) the control characters, \xhh and \uhhhh (else "x" and "u"), \0 and octal escapes such as
//   \012, back references \1 and up. Any other letter escape is that letter: \a, \e, \h, \A, \z, \G,
//   \K, \Q, \p and the others that richer dialects know match "a", "e", "h", ...; an escaped
//   punctuation character is itself.
//   Refused: a pattern ending in a lone backslash, \c before anything but a letter, \B inside a class
//   and a back reference to a group the pattern lacks.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

struct RegexOptions {
    bool caseless = false;   // letters match regardless of case
    bool multiline = false;  // ^ and $ also match at the starts and ends of lines
    bool jit = true;         // false runs the interpreter only; same results, slower
};

// A stretch of the subject in UTF-16 units, 0-based, end exclusive. start is -1 for a capture group
// that took no part in its match, and for every group of a match that the engine could not finish.
struct RegexSpan {
    int start = -1;
    int end = -1;

    bool matched() const { return start >= 0; }
    // The stretch within the subject it was found in; empty for a group that took no part.
    std::u16string_view in(std::u16string_view subject) const {
        return matched() ? subject.substr(start, end - start) : std::u16string_view();
    }
};

// The matches of one run, left to right. Group 0 of a match is the whole match; groups 1 to
// groupCount() are the capture groups, numbered by their opening parenthesis.
class RegexMatches {
  public:
    int count() const { return static_cast<int>(spans_.size()) / (groupCount_ + 1); }
    int groupCount() const { return groupCount_; }
    // 0-based match and group; the caller keeps both in range.
    RegexSpan span(int match, int group) const { return spans_[match * (groupCount_ + 1) + group]; }

  private:
    friend class Regex;
    int groupCount_ = 0;
    std::vector<RegexSpan> spans_;
};

// One compiled pattern with its match data. Move-only; not for use by two threads at once.
class Regex {
  public:
    // nullopt when the pattern is not accepted, e.g. "a(b" (unbalanced parenthesis).
    static std::optional<Regex> compile(std::u16string_view pattern, RegexOptions options = {});

    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

    int groupCount() const;
    bool usesJit() const;

    // Every match left to right without overlap when `global`, else the first only; an empty match
    // moves the next try on by one character (a surrogate pair counts as one).
    // A try that backtracks past the engine's limits, as "(a+)+$" does over forty "a" and a "!", is
    // an unfinished match: it keeps its place in the list with every span unset, and the run goes on
    // one character after its start. The step limit grows with the subject, so a pattern that runs in
    // linear time never meets it; after kMaxUnfinished unfinished tries the run ends where it is.
    // Matches found before or after an unfinished one are never lost. nullopt only for a subject of
    // more than INT_MAX units.
    std::optional<RegexMatches> find(std::u16string_view subject, bool global);

    static constexpr int kMaxUnfinished = 16;

  private:
    struct Handles;
    explicit Regex(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> handles_;
};

}  // namespace platform
