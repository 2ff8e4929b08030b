#pragma once

// The arguments of a benchmark program, read alike by all of them before anything is
// measured: -h or --help anywhere prints the usage on standard output and ends the program
// with 0; an argument it does not take, or a value it cannot use, ends it with one line on
// standard error and 2.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace meridax::bench {

class Arguments {
 public:
  // `usage` begins with the line "usage: NAME ..."; at most `most` arguments are taken.
  Arguments(int argc, char** argv, std::string_view usage, std::size_t most) : usage_(usage) {
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (arg == "-h" || arg == "--help") {
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
      }
    }
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      // A number is never negative here: a leading '-' is an option none of them has.
      if (arg.starts_with('-') || args_.size() == most)
        Refuse("unknown argument " + std::string(arg));
      args_.push_back(argv[i]);
    }
  }

  bool Given(std::size_t i) const { return i < args_.size(); }
  const std::string& At(std::size_t i) const { return args_[i]; }

  // Argument i as a whole number from `least` to `most`, or `fallback` when not given.
  long long Number(std::size_t i, long long fallback, long long least, long long most,
                   std::string_view what) const {
    if (!Given(i)) return fallback;
    const std::string& text = args_[i];
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < least ||
        value > most) {
      Refuse(std::string(what) + " is a whole number from " + std::to_string(least) + " to " +
             std::to_string(most) + ", not " + text);
    }
    return value;
  }

  // Argument i, one of `words`, or `fallback` when not given.
  std::string Word(std::size_t i, std::string_view fallback,
                   std::initializer_list<std::string_view> words, std::string_view what) const {
    if (!Given(i)) return std::string(fallback);
    for (const std::string_view word : words) {
      if (args_[i] == word) return args_[i];
    }
    std::string known;
    for (const std::string_view word : words)
      known += (known.empty() ? "" : ", ") + std::string(word);
    Refuse("unknown " + std::string(what) + " " + args_[i] + " (" + known + ")");
  }

  // One line, "NAME: WHY (usage: ...)", and status 2.
  [[noreturn]] void Refuse(const std::string& why) const {
    std::string_view synopsis = usage_.substr(0, usage_.find('\n'));
    std::string_view name = synopsis.substr(synopsis.find(' ') + 1);
    name = name.substr(0, name.find(' '));
    std::fprintf(stderr, "%.*s: %s (%.*s)\n", static_cast<int>(name.size()), name.data(),
                 why.c_str(), static_cast<int>(synopsis.size()), synopsis.data());
    std::exit(2);
  }

 private:
  std::string_view usage_;
  std::vector<std::string> args_;
};

}  // namespace meridax::bench
