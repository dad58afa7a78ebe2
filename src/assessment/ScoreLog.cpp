#include <cstdio>

#include "assessment/Ledger.h"

namespace vk {

FixedText<12> scoreLogName(const SimState& state) {
    FixedText<12> name = state.programCode.view();
    name += "LOG.";
    name += state.fileSuffix.view();
    return name;
}

namespace {

// Writes all of text, reporting whether every character went out.
bool putAll(std::FILE* file, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool writeLine(std::FILE* file, int signedPoints, std::string_view reason) {
    char figure[16];
    std::snprintf(figure, sizeof figure, "%5d ", signedPoints);
    return putAll(file, figure) && putAll(file, reason) && putAll(file, "\r\n");
}

} // namespace

ScoreLogResult writeScoreLogFile(const SimState& state, bool create, int signedPoints,
                                 std::string_view reason) {
    const FixedText<12> name = scoreLogName(state);

    std::FILE* file = nullptr;
    if (create) {
        // A new log replaces whatever file had the name before.
        file = std::fopen(name.c_str(), "wb");
        bool ok = file != nullptr && putAll(file, "Score log for ") &&
                  putAll(file, state.programCode.view()) && putAll(file, "\r\n");
        if (ok) ok = std::fflush(file) == 0;
        if (!ok) {
            if (file != nullptr) std::fclose(file);
            return ScoreLogResult::CreateFailed;
        }
    } else {
        // Appending never creates a file: a log that has gone away (or a suffix
        // changed since it was begun) cancels logging instead of starting a
        // headerless log.
        file = std::fopen(name.c_str(), "r+b");
        if (file != nullptr && std::fseek(file, 0, SEEK_END) != 0) {
            std::fclose(file);
            file = nullptr;
        }
        if (file == nullptr) return ScoreLogResult::AppendFailed;
    }

    const bool written = writeLine(file, signedPoints, reason);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return ScoreLogResult::AppendFailed;
    return ScoreLogResult::Written;
}

void noteScoreLog(SimState& state, ScoreLogResult result) {
    switch (result) {
    case ScoreLogResult::AppendFailed:
        state.scoreLogOn = false;
        break;
    case ScoreLogResult::Written:
        // Not 0 from now on: the log exists, and a continued game appends to it.
        if (state.logLineCount < 32767) ++state.logLineCount;
        break;
    case ScoreLogResult::Off:
    case ScoreLogResult::CreateFailed:
        break;
    }
}

ScoreLogResult appendScoreLog(SimState& state, int signedPoints, std::string_view reason) {
    if (!state.scoreLogOn) return ScoreLogResult::Off;
    const ScoreLogResult result =
        writeScoreLogFile(state, state.logLineCount == 0, signedPoints, reason);
    noteScoreLog(state, result);
    return result;
}

} // namespace vk
