#include "cli.h"

#include <unistr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "con.h"
#include "toggle.h"
#include "mark.h"
#include "nagbar.h"
#include "options.h"
#include "position.h"
#include "quote.h"
#include "stop.h"

#ifndef I3SWOOP_VERSION
#define I3SWOOP_VERSION "dev"
#endif
#ifndef I3SWOOP_BUILD_DATE
#define I3SWOOP_BUILD_DATE ""
#endif

const std::string_view Version = I3SWOOP_VERSION;
const std::string_view BuildDate = I3SWOOP_BUILD_DATE;

namespace {

constexpr std::string_view kDefaultTerminal = "i3-sensible-terminal";

constexpr std::string_view kHelpBody =
    "\nLaunches a terminal in swoop mode, or toggles visibility of an existing\n"
    "application. The location (top/left/bottom/right) and size (% of screen\n"
    "width/height) is configurable. i3swoop runs the application specified in\n"
    "the \"remainder\" arguments.  To pass arguments to *that* program, end\n"
    "your arguments with \"--\". The application can be any GUI program. \n"
    "Multiple applications can be managed by using the \"-m\" flag to identify\n"
    "the windows; a mark can be used for only one program instance.\n"
    "\n"
    "Examples:\n"
    "\t# open terminal on left, half-screen\n"
    "\ti3swoop -p left -H 0.5\n"
    "\t#Open gvim on the right, marked as \"gvim\"\n"
    "\ti3swoop -p right -H 0.5 -m gvim gvim\n"
    "\t# Open Conky on the left in \"own-window\" mode:\n"
    "\ti3swoop -p left -H 0.5 -m conky -- conky -o\n"
    "\t# Run nvim in an st window from the top\n"
    "\ti3swoop -p top -H 0.75 -m nvim -- st -t nvim -w nvim nvim +Project\n"
    "\n"
    "You would then add something like the following to your `~/.i3/config`,\n"
    "choosing an appropriate (unused) key:\n"
    "\t# For the default mark:\n"
    "\tbindsym $mod+n [con_mark=\"i3swoop\"] scratchpad show\n"
    "\t# For the \"conky\" mark:\n"
    "\tbindsym $mod+n [con_mark=\"i3swoopconky\"] scratchpad show\n"
    "Note that the bind mark is \"i3swoop\" + your mark name specified with `-m`\n";

std::string join(const std::vector<std::string>& words) {
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += words[i];
  }
  return joined;
}

// `argv` is the whole argument vector, argument 0 included.
std::string deprecationNotice(const std::vector<std::string>& argv, const Options& options) {
  // The suggested command: every "-t X" pair dropped, wherever it stands,
  // and the terminal put last as the command to run.
  std::vector<std::string> example;
  for (size_t i = 0; i < argv.size(); ++i) {
    if (argv[i] == "-t") {
      ++i;
      continue;
    }
    example.push_back(argv[i]);
  }
  example.push_back(options.terminal);

  std::string notice =
      "-t has been deprecated; please pass the command to run as a non-flag argument.\n"
      "For example, you should change your command to:\n\t" +
      join(example) + "\nPlease see the help text for more info.\n";
  if (!options.args.empty()) {
    notice += "\nAdditionally, i3swoop has been given conflicting instructions -- args plus -t\n";
    notice += "The `-t " + options.terminal + "` argument is being ignored in favor of `" + join(options.args) + "`\n";
  }
  return notice;
}

}  // namespace

Settings settingsOf(const Options& options, int64_t pos, std::vector<std::string> cmds) {
  // The parser lets at most one of them through.
  const Intent intent = options.show      ? Intent::Show
                        : options.hide    ? Intent::Hide
                        : options.hideAll ? Intent::HideAll
                                          : Intent::Toggle;
  return {.pos = pos,
          .markName = markName(options.mark),
          .height = options.height,
          .width = options.width,
          .gap = options.gap,
          .output = options.output,
          .windowClass = options.windowClass,
          .cmds = std::move(cmds),
          .away = options.away,
          .intent = intent,
          .hideOthers = options.hideOthers,
          .slide = options.slide};
}

int runCommandLine(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  std::string program = arguments.empty() ? "" : arguments[0];
  std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());

  Options options;
  auto parsed = parseOptionsInto(options, rest);
  if (options.nag) nagOnFailure(options.mark);
  if (!parsed) {
    writeOut(2, parsed.error().text + "\nUsage of " + program + ":\n" + optionList());
    nagFailure(parsed.error().text);
    return 2;
  }

  if (options.version) {
    writeOut(1, "i3swoop version " + std::string(Version) + " (built " + std::string(BuildDate) + ")");
    return 0;
  }

  std::vector<std::string> cmds = options.args;
  if (options.terminal != kDefaultTerminal) writeOut(1, deprecationNotice(arguments, options));
  if (cmds.empty()) cmds.push_back(options.terminal);

  if (options.help) {
    // The option list goes to standard error between the two parts, so each
    // part is written as soon as it is due and a terminal shows them in order.
    writeOut(1, "USAGE: " + program + " [args] <application>\n");
    writeOut(2, optionList());
    writeOut(1, kHelpBody);
    return 0;
  }

  auto pos = positionCode(options.position);
  if (!pos) fatalStop("unknown position", quote(options.position) + " is not one of top, bottom, left, right");
  // i3 compiles mark criteria as UTF-8, so a window marked with a broken
  // suffix could never be selected again: refuse it before touching i3.
  if (u8_check(reinterpret_cast<const uint8_t*>(options.mark.data()), options.mark.size()) != nullptr)
    fatalStop("mark suffix is not valid UTF-8: " + quote(options.mark));

  auto socket = ipc::GetIPCSocket();
  if (!socket) fatalStop(socket.error().text, socket.error().reason);
  noteReachedSocket((*socket)->path);
  // The connection is released, never closed: it lives until the process ends.
  toggleSwoop(con{socket->release()}, settingsOf(options, *pos, cmds));
  // The controller may leave threads blocked on i3; end without joining them.
  normalExit();
}
