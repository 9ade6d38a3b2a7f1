// Reading passwords and answers from the terminal, or from standard input where it is no terminal.

#include "cli/terminal.h"

#include "provisioning/bytes/password_rule.h"

#include <cerrno>
#include <csignal>
#include <iconv.h>
#include <iostream>
#include <langinfo.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace bolvexa::cli {
namespace {

// The longest password line taken; the buffer is reserved whole so that it never leaves a copy behind by growing.
constexpr std::size_t kPasswordLimit = 1024;

termios savedTerminal;
termios quietTerminal;

// A signal while echo is off would otherwise leave the terminal without echo for the shell.
extern "C" void restoreAndRaise(int signalNumber) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Ctrl-Z: the shell gets its echo back while the program is stopped; after fg the prompt is quiet again.
extern "C" void restoreAndStop(int signalNumber) {
    const int saved = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    // The signal is blocked while its handler runs; unblocked, it stops the program right here.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, signalNumber);
    sigprocmask(SIG_UNBLOCK, &stopping, nullptr);
    std::raise(signalNumber);
    // Continued here.
    std::signal(signalNumber, restoreAndStop);
    tcsetattr(STDIN_FILENO, TCSANOW, &quietTerminal);
    errno = saved;
}

// Turns the terminal's echo off (the line end still shows) for as long as it lives.
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
            throw std::runtime_error("cannot read the terminal's settings");
        }
        struct sigaction action {};
        action.sa_handler = restoreAndRaise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &action, &previous_[i]);
        }
        quietTerminal = savedTerminal;
        quietTerminal.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quietTerminal.c_lflag |= ECHONL;
        struct sigaction stop {};
        stop.sa_handler = restoreAndStop;
        stop.sa_flags = SA_RESTART;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGTSTP, &stop, &previousStop_);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quietTerminal);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff() {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
        sigaction(SIGTSTP, &previousStop_, nullptr);
    }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction previous_[std::size(kSignals)]{};
    struct sigaction previousStop_ {};
};

// Typed text in the terminal's character set, as the locale names it, turned into UTF-8; nothing where the bytes are
// not text of that set. The C locale names plain ASCII, of which UTF-8 is the usual terminal's widening, so it is
// read as UTF-8.
std::optional<Secret> decodedTyped(const Secret& typed) {
    const char* codeset = nl_langinfo(CODESET);
    if (std::string_view(codeset) == "UTF-8" || std::string_view(codeset) == "ANSI_X3.4-1968") {
        return Secret(std::string(typed.view()));
    }
    const iconv_t converter = iconv_open("UTF-8", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string utf8(4 * typed.view().size() + 4, '\0');
    std::string input(typed.view());
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    wipe(input);
    if (!converted) {
        wipe(utf8);
        return std::nullopt;
    }
    utf8.resize(utf8.size() - outLeft);
    return Secret(std::move(utf8));
}

std::optional<Secret> askHidden(std::string_view prompt) {
    const EchoOff echoOff;
    std::cerr << prompt << std::flush;
    return readLine(kPasswordLimit);
}

const char* explanation(PasswordProblem problem) {
    switch (problem) {
    case PasswordProblem::empty:
        return "The password must not be empty.";
    case PasswordProblem::mismatch:
        return "The two passwords differ. Please type them again.";
    case PasswordProblem::unusableCharacter:
        return "The password holds a character that cannot be used: only the letters, digits and punctuation of the "
               "Central European (Windows-1250) code page can be given.";
    case PasswordProblem::none:
        break;
    }
    return "";
}

} // namespace

std::optional<Secret> readLine(std::size_t limit) {
    std::string line;
    line.reserve(limit + 2);
    bool anything = false;
    // One byte at a time, so that nothing after the line is taken from the input.
    for (char byte = 0;;) {
        const ssize_t count = read(STDIN_FILENO, &byte, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        anything = true;
        if (byte == '\n') {
            break;
        }
        // A CR may follow a line of the full length: it belongs to the line end.
        if (line.size() > limit || (line.size() == limit && byte != '\r')) {
            wipe(line);
            throw std::runtime_error("The line on standard input is longer than " + std::to_string(limit) + " bytes.");
        }
        line += byte;
    }
    if (!anything) {
        return std::nullopt;
    }
    // A line written on Windows ends in CR LF; a CR is never part of an answer or of a usable password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() > limit) {
        wipe(line);
        throw std::runtime_error("The line on standard input is longer than " + std::to_string(limit) + " bytes.");
    }
    Secret taken(std::move(line));
    wipe(line); // what the move left behind
    return taken;
}

std::optional<Secret> askPassword() {
    if (!isatty(STDIN_FILENO)) {
        const std::optional<Secret> line = readLine(kPasswordLimit);
        if (!line) {
            std::cerr << "No password on standard input.\n";
            return std::nullopt;
        }
        CheckedPassword checked = checkPassword(line->view(), line->view());
        if (checked.problem != PasswordProblem::none) {
            std::cerr << explanation(checked.problem) << '\n';
            return std::nullopt;
        }
        return std::move(checked.password);
    }
    for (;;) {
        const std::optional<Secret> first = askHidden("Password of the account bolvexa@localhost: ");
        const std::optional<Secret> second = first ? askHidden("The same password again: ") : std::nullopt;
        if (!second) {
            std::cerr << "\nNo password given.\n";
            return std::nullopt;
        }
        const std::optional<Secret> firstText = decodedTyped(*first);
        const std::optional<Secret> secondText = decodedTyped(*second);
        if (!firstText || !secondText) {
            std::cerr << explanation(PasswordProblem::unusableCharacter) << '\n';
            continue;
        }
        CheckedPassword checked = checkPassword(firstText->view(), secondText->view());
        if (checked.problem == PasswordProblem::none) {
            return std::move(checked.password);
        }
        std::cerr << explanation(checked.problem) << '\n';
    }
}

std::optional<Secret> askServerPassword(std::string_view prompt) {
    if (!isatty(STDIN_FILENO)) {
        return readLine(kPasswordLimit);
    }
    std::optional<Secret> typed = askHidden(prompt);
    if (!typed) {
        std::cerr << '\n';
    }
    return typed;
}

bool confirm(std::string_view question) {
    std::cerr << question << std::flush;
    const std::optional<Secret> answer = readLine(64);
    return answer && answer->view() == "yes";
}

} // namespace bolvexa::cli
