#pragma once
// The de-duplication pass worked out apart from the program's code, for the tests that compare what
// the program made with what it should have made. Header only: the whole job's checker links none of
// the test support.

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace testing_support {

// Every piece of a UTF-8 text that starts and ends on a character boundary.
inline std::vector<std::string> characterPieces(const std::string& text) {
    std::vector<size_t> bounds;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) bounds.push_back(i);
    }
    std::vector<std::string> pieces;
    for (size_t a = 0; a < bounds.size(); ++a) {
        for (size_t b = a + 1; b < bounds.size(); ++b) pieces.push_back(text.substr(bounds[a], bounds[b] - bounds[a]));
    }
    return pieces;
}

// Which of `words` (UTF-8, the list's rows in order) a de-duplication keeps: a row goes when its word
// lies within the word of an earlier row, whether that row stays or goes.
inline std::vector<bool> keptByDeduplication(const std::vector<std::string>& words) {
    std::unordered_set<std::string> earlier;
    std::vector<bool> kept;
    kept.reserve(words.size());
    for (const std::string& word : words) {
        kept.push_back(!earlier.count(word));
        for (std::string& piece : characterPieces(word)) earlier.insert(std::move(piece));
    }
    return kept;
}

}  // namespace testing_support
