/*
 * Turns a script's text into an ordered list of parsed lines, or into one error with its line
 * number. parseScript cuts the text at newlines, drops comments and blanks, and hands the
 * remainder to parseLine, which takes the verb off the front and checks what follows by that
 * verb's own rules. The helpers pass views into the caller's text around, and only the words a
 * line keeps are copied into strings. The first bad line ends the parse and empties the list.
 */
#include "app/runner/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "announce/Answers.h"
#include "platform/Platform.h"
#include "platform/Surface.h"

namespace vk::run {

namespace {

// Longest wait a script may ask for; longer would only be a typo.
constexpr double MaxWaitSeconds = 7 * 24 * 3600.0;
constexpr std::size_t MaxShotName = 64;

// '\r' counts as a blank so that scripts with CRLF line ends parse: the cut at '\n' leaves it at
// the end of the line.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits off the first word (up to a blank).
std::string_view firstWord(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    std::string_view word = rest.substr(0, end);
    // Trimming here lets calls be chained: from "470 270" the first call returns "470" and leaves
    // "270", the second returns "270" and leaves nothing.
    rest = trim(rest.substr(end));
    return word;
}

bool parseInt(std::string_view s, int& value) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so "12x" is
    // refused only by the end check. A number too big for an int fails through ec.
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool parseSeconds(std::string_view s, double& value) {
    // Plain decimal only: digits with an optional fraction.
    if (s.empty() || s.size() > 32) return false;
    // This scan keeps out signs, exponents, "inf" and "nan", which from_chars would take. "5." and
    // ".5" pass, a lone "." does not.
    bool digits = false, point = false;
    for (char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(value);
}

bool parseKeyName(std::string_view s, int& key) {
    if (s.size() == 1) {
        unsigned char c = static_cast<unsigned char>(s[0]);
        // Space (32) is left out because blanks are trimmed before this point; it has to be asked
        // for as SPACE.
        if (c < 33 || c > 126) return false;
        key = c;
        return true;
    }
    struct Named {
        std::string_view name;
        int key;
    };
    static constexpr Named names[] = {{"ESC", keys::Escape},
                                      {"ENTER", keys::Enter},
                                      {"BACKSPACE", keys::Backspace},
                                      {"SPACE", ' '},
                                      {"HASH", '#'}};
    for (const Named& n : names) {
        if (s == n.name) {
            key = n.key;
            return true;
        }
    }
    return false;
}

bool validShotName(std::string_view s) {
    // A plain file name inside the shots folder: no separators, no "..".
    if (s.empty() || s.size() > MaxShotName || s.front() == '.') return false;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) == 0 && c != '_' && c != '-' && c != '.') return false;
    }
    return true;
}

// "key #": the '#' at hash stands alone after the verb (a comment may follow).
bool isHashKeyLine(std::string_view line, std::size_t hash) {
    // The hash > 0 test must come first, as line[hash - 1] is read later. "key # note" is a hash
    // key, while "key#" and "key #5" are not, and lose everything from the '#' on.
    return hash > 0 && trim(line.substr(0, hash)) == "key" && isBlank(line[hash - 1]) &&
           (hash + 1 == line.size() || isBlank(line[hash + 1]));
}

// Expects a trimmed, non-empty line. On false, out may be half filled and only message counts.
bool parseLine(std::string_view line, ScriptLine& out, std::string& message) {
    std::string_view rest = line;
    std::string_view verb = firstWord(rest);
    if (verb == "wait") {
        out.kind = ScriptLine::Kind::Wait;
        // parseSeconds lets no minus sign through, so only the upper limit needs a test here.
        if (!parseSeconds(rest, out.seconds) || out.seconds > MaxWaitSeconds) {
            message =
                "wait needs a number of seconds (0 to 604800), not \"" + std::string(rest) + "\"";
            return false;
        }
        return true;
    }
    if (verb == "key") {
        out.kind = ScriptLine::Kind::Key;
        if (!parseKeyName(rest, out.key)) {
            message = "key needs one character or ESC, ENTER, BACKSPACE, SPACE, HASH, not \"" +
                      std::string(rest) + "\"";
            return false;
        }
        return true;
    }
    if (verb == "text") {
        out.kind = ScriptLine::Kind::Text;
        // rest is already trimmed: inner spaces are typed, outer ones are lost and need "key
        // SPACE". A '#' never gets here either, having been cut off as a comment.
        if (rest.empty()) {
            message = "text needs the characters to type";
            return false;
        }
        for (char c : rest) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u < 32 || u > 126) {
                message = "text takes printable characters only";
                return false;
            }
        }
        out.text = std::string(rest);
        return true;
    }
    if (verb == "click") {
        out.kind = ScriptLine::Kind::Click;
        std::string_view xs = firstWord(rest);
        std::string_view ys = firstWord(rest);
        // Anything left in rest is a third word. A missing y arrives as an empty view, which
        // parseInt refuses.
        if (!rest.empty() || !parseInt(xs, out.x) || !parseInt(ys, out.y)) {
            message = "click needs two whole numbers: x y";
            return false;
        }
        if (out.x < 0 || out.x > Surface::MaxX || out.y < 0 || out.y > Surface::MaxY) {
            message = "click position is off the 640x350 screen";
            return false;
        }
        return true;
    }
    if (verb == "shot") {
        out.kind = ScriptLine::Kind::Shot;
        if (!validShotName(rest)) {
            message = "shot needs a plain file name (letters, digits, '_', '-', '.'), not \"" +
                      std::string(rest) + "\"";
            return false;
        }
        out.text = std::string(rest);
        return true;
    }
    if (verb == "autopilot") {
        out.kind = ScriptLine::Kind::Autopilot;
        if (rest == "on") {
            out.on = true;
        } else if (rest == "off") {
            out.on = false;
        } else {
            message = "autopilot needs on or off";
            return false;
        }
        return true;
    }
    if (verb == "ask") {
        // Heard, never typed: the answer goes to the announcements, not the game.
        out.kind = ScriptLine::Kind::Ask;
        // The parsed question is dropped and the name kept, because the runner's ask callback
        // takes a name and parses it again.
        if (!announce::parseQuestion(rest)) {
            message =
                "ask needs speed, signal, stop, time or again, not \"" + std::string(rest) + "\"";
            return false;
        }
        out.text = std::string(rest);
        return true;
    }
    message = "unknown script line \"" + std::string(verb) + "\"";
    return false;
}

} // namespace

bool parseScript(std::string_view text, Script& script, ScriptError& error) {
    script.lines.clear();
    if (text.size() > MaxScriptBytes) {
        error = {0, "script is larger than 1 MiB"};
        return false;
    }
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline. npos + 1 would wrap to 0 and bring the same text back
        // forever, hence the separate case.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines are skipped, so the numbers match those in an editor.
        ++lineNumber;
        // '#' starts a comment, except as the key of "key #".
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, isHashKeyLine(line, hash) ? hash + 1 : hash);
        line = trim(line);
        if (line.empty()) continue;
        ScriptLine parsed;
        parsed.lineNumber = lineNumber;
        std::string message;
        if (!parseLine(line, parsed, message)) {
            error = {lineNumber, message};
            // Earlier good lines go too, so a caller never holds part of a script.
            script.lines.clear();
            return false;
        }
        script.lines.push_back(std::move(parsed));
    }
    return true;
}

// The view points at a string literal and stays valid for the whole run. The text is kept by hand:
// a verb added to parseLine needs its line here.
std::string_view scriptHelp() {
    return "Script lines ('#' starts a comment; blank lines are ignored):\n"
           "  wait 2.5            virtual wall-clock seconds to let pass before the next line\n"
           "  key Y               one key: a character, or ESC, ENTER, BACKSPACE, SPACE,\n"
           "                      HASH ('#' alone after key works too)\n"
           "  text 47401          each character as a key, in order\n"
           "  click 470 270       a left-button press at screen pixel (x, y)\n"
           "  shot name           write the shown page to DIR/name.png (see --shots)\n"
           "  autopilot on|off    hand the controls to the autopilot, or take them back\n"
           "  ask speed|signal|stop|time|again\n"
           "                      the on-demand answer, written to --announcements (the\n"
           "                      game never sees it)\n"
           "Keys and clicks are delivered when the game next polls for input after the\n"
           "line's time; a waiting key stays waiting until read.\n";
}

} // namespace vk::run
