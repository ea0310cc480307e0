#include "options.h"

#include <unistr.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <variant>

#include "quote.h"

namespace {

// The kind of an option follows from the type of the field it sets.
using Field = std::variant<std::string Options::*, double Options::*, int64_t Options::*, bool Options::*>;

// Why a number, or a text, is no value for its option; none when it is one.
using Check = std::optional<std::string_view> (*)(double);
using TextCheck = std::optional<std::string_view> (*)(const std::string&);

// What a whole-number option counts, and its most: from 0 up to that.
struct Count {
  const char* unit;
  int64_t most;
};

struct Option {
  std::string_view letter;
  Field field;
  const char* usage;
  Check check = nullptr;          // for a number option whose values are bounded
  TextCheck textCheck = nullptr;  // for a text option that takes only some texts
  Count count = {};               // for a whole-number option
};

// The negated test also turns NaN away.
std::optional<std::string_view> fraction(double value) {
  if (!(value > 0 && value <= 1)) return "must be more than 0 and at most 1";
  return std::nullopt;
}

// Without -o the drop-down goes by the focus; an empty name would look like
// that and be taken for a name that is not there.
std::optional<std::string_view> outputName(const std::string& value) {
  if (value.empty()) return "must name an output";
  return std::nullopt;
}

// In the order of definition; the option list sorts them by letter.
const Option kOptions[] = {
    {"p", &Options::position, "Position: top, bottom, left, right"},
    {"H", &Options::height, "% height of window, 0-1", fraction},
    {"t", &Options::terminal, "Terminal program (DEPRECATED)"},
    {"v", &Options::version, "Print the version and exit"},
    {"h", &Options::help, "Show help and exit"},
    {"m", &Options::mark, "Additional marking"},
    {"a", &Options::away, "Hide when another window takes the focus"},
    {"n", &Options::nag, "Show failures in i3's nagbar"},
    {"W", &Options::width, "% width of window along its edge, 0-1", fraction},
    {"c", &Options::windowClass, "Window class or instance to take"},
    {"s", &Options::show, "Show, never hide"},
    {"x", &Options::hide, "Hide, never show"},
    {"X", &Options::hideAll, "Hide every drop-down"},
    {"e", &Options::hideOthers, "Hide the other drop-downs when showing"},
    {"g", &Options::gap, "Gap in pixels between the window and the edges", nullptr, nullptr, {"pixels", 10000}},
    {"o", &Options::output, "Output to show the window on", nullptr, outputName},
    {"d", &Options::slide, "Slide in and out over this many milliseconds", nullptr, nullptr, {"milliseconds", 1000}},
};

// Only decimal digits make a whole number: no sign, no white space, no
// exponent, no base prefix, which strtol or from_chars would take or stop
// short at.
std::optional<int64_t> wholeNumber(std::string_view text, int64_t most) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > most) return std::nullopt;
  }
  return value;
}

const Option* find(std::string_view name) {
  for (const Option& option : kOptions)
    if (option.letter == name) return &option;
  return nullptr;
}

bool isBoolean(const Option& option) { return std::holds_alternative<bool Options::*>(option.field); }

// strtod also takes hexadecimal numbers ("0x1p-2"), "inf", "infinity" and
// "nan" (any case, "nan(...)" too), each with an optional sign. The tool never
// sets a locale, so the decimal point is always ".". Underflow to zero or a
// denormal is accepted as the nearest value; only overflow is out of range.
Result<double> parseFloat(const std::string& text) {
  // strtod would skip leading white space and stop at trailing garbage.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return fail("parse error");
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return fail("parse error");
  if (errno == ERANGE && std::isinf(value)) return fail("value out of range");
  return value;
}

std::optional<bool> parseBool(std::string_view text) {
  for (std::string_view word : {"1", "t", "T", "TRUE", "true", "True"})
    if (text == word) return true;
  for (std::string_view word : {"0", "f", "F", "FALSE", "false", "False"})
    if (text == word) return false;
  return std::nullopt;
}

// Gives a text or number option its value; `flag` is the option as written
// ("-H" or "--H") for the message.
Result<void> setValue(Options& options, const Option& option, const std::string& flag, const std::string& value) {
  auto invalid = [&](std::string_view why) {
    return fail("invalid value " + quote(value) + " for flag " + flag + ": " + std::string(why));
  };
  if (auto text = std::get_if<std::string Options::*>(&option.field)) {
    if (option.textCheck) {
      if (auto why = option.textCheck(value)) return invalid(*why);
    }
    options.**text = value;
    return {};
  }
  if (auto count = std::get_if<int64_t Options::*>(&option.field)) {
    auto parsed = wholeNumber(value, option.count.most);
    if (!parsed) {
      return invalid("must be a whole number of " + std::string(option.count.unit) + " from 0 to " +
                     std::to_string(option.count.most));
    }
    options.**count = *parsed;
    return {};
  }
  auto number = parseFloat(value);
  if (!number) return invalid(number.error().text);
  if (option.check) {
    if (auto why = option.check(*number)) return invalid(*why);
  }
  options.*std::get<double Options::*>(option.field) = *number;
  return {};
}

// The value of a value option whose own argument had none left: the whole
// next argument, whatever it is.
Result<std::string> nextArgument(const std::vector<std::string>& args, size_t& i, const std::string& flag) {
  if (i + 1 >= args.size()) return fail("missing argument for " + flag);
  return args[++i];
}

// "--name" or "--name=value" at args[i]; advances i past a value it takes.
Result<void> parseLong(Options& options, const std::vector<std::string>& args, size_t& i) {
  std::string_view body = std::string_view(args[i]).substr(2);
  size_t equals = body.find('=');
  std::string name(body.substr(0, equals));
  const Option* option = find(name);
  if (!option) return fail("flag provided but not defined: --" + name);
  if (isBoolean(*option)) {
    bool set = true;
    if (equals != std::string_view::npos) {
      std::string value(body.substr(equals + 1));
      auto parsed = parseBool(value);
      if (!parsed) return fail("invalid boolean value " + quote(value) + " for --" + name + ": parse error");
      set = *parsed;
    }
    options.*std::get<bool Options::*>(option->field) = set;
    return {};
  }
  std::string flag = "--" + name;
  if (equals != std::string_view::npos) return setValue(options, *option, flag, std::string(body.substr(equals + 1)));
  auto value = nextArgument(args, i, flag);
  if (!value) return std::unexpected(value.error());
  return setValue(options, *option, flag, *value);
}

// "-letters" at args[i], read one UTF-8 character at a time; advances i past
// a value it takes.
Result<void> parseLetters(Options& options, const std::vector<std::string>& args, size_t& i) {
  std::string_view rest = std::string_view(args[i]).substr(1);
  while (!rest.empty()) {
    ucs4_t c;
    int len = u8_mbtoucr(&c, reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    if (len < 0) return fail("invalid UTF8 in command-line flags");
    std::string letter(rest.substr(0, static_cast<size_t>(len)));
    rest.remove_prefix(static_cast<size_t>(len));
    const Option* option = find(letter);
    if (!option) return fail("flag provided but not defined: -" + letter);
    if (isBoolean(*option)) {
      options.*std::get<bool Options::*>(option->field) = true;
      continue;
    }
    std::string flag = "-" + letter;
    if (!rest.empty()) return setValue(options, *option, flag, std::string(rest));
    auto value = nextArgument(args, i, flag);
    if (!value) return std::unexpected(value.error());
    return setValue(options, *option, flag, *value);
  }
  return {};
}

}  // namespace

Result<Options> parseOptions(const std::vector<std::string>& args) {
  Options options;
  auto parsed = parseOptionsInto(options, args);
  if (!parsed) return std::unexpected(parsed.error());
  return options;
}

Result<void> parseOptionsInto(Options& options, const std::vector<std::string>& args) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--") {
      ++i;
      break;
    }
    auto parsed = arg[1] == '-' ? parseLong(options, args, i) : parseLetters(options, args, i);
    if (!parsed) return std::unexpected(parsed.error());
  }
  options.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  // Each says what a press does with the window: only one can be meant.
  if (options.show + options.hide + options.hideAll > 1) return fail("flags -s, -x and -X exclude each other");
  return {};
}

std::string optionList() {
  std::vector<const Option*> sorted;
  for (const Option& option : kOptions) sorted.push_back(&option);
  std::sort(sorted.begin(), sorted.end(), [](const Option* a, const Option* b) { return a->letter < b->letter; });

  const Options defaults;
  std::string list;
  for (const Option* option : sorted) {
    std::string entry = "  -" + std::string(option->letter);
    std::string defaultPart;
    if (auto text = std::get_if<std::string Options::*>(&option->field)) {
      entry += " string";
      if (!(defaults.**text).empty()) defaultPart = " (default " + quote(defaults.**text) + ")";
    } else if (auto number = std::get_if<double Options::*>(&option->field)) {
      entry += " float";
      std::string shown = shortest(defaults.**number);
      if (shown != "0") defaultPart = " (default " + shown + ")";
    } else if (auto count = std::get_if<int64_t Options::*>(&option->field)) {
      entry += " int";
      if (defaults.**count != 0) defaultPart = " (default " + std::to_string(defaults.**count) + ")";
    } else if (defaults.*std::get<bool Options::*>(option->field)) {
      defaultPart = " (default true)";
    }
    // A bare letter fits before the tab stop; anything longer gets a line of its own.
    entry += entry.size() <= 4 ? "\t" : "\n    \t";
    list += entry + option->usage + defaultPart + "\n";
  }
  return list;
}
