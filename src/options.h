// The tool's options and the parser of its command line. Pure: arguments
// in, options or a command-line error message out; nothing is written here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "error.h"

// Each field starts at the option's default, which the option list shows.
struct Options {
  std::string position = "top";                   // -p, the position keyword as given
  double height = 0.25;                           // -H, the ratio, more than 0 and at most 1
  double width = 1;                               // -W, the fraction along the edge, more than 0 and at most 1
  std::string windowClass;                        // -c, the window's X class or instance
  std::string terminal = "i3-sensible-terminal";  // -t, deprecated
  bool version = false;                           // -v
  bool help = false;                              // -h
  std::string mark;                               // -m, the mark suffix
  bool away = false;                              // -a, hide when another window takes the focus
  bool nag = false;                               // -n, failures shown in i3's nagbar
  bool show = false;                              // -s, show, never hide
  bool hide = false;                              // -x, hide, never show
  bool hideAll = false;                           // -X, hide every drop-down
  bool hideOthers = false;                        // -e, a press that shows hides the other drop-downs
  int64_t gap = 0;                                // -g, pixels from the edges, 0 to 10000
  std::string output;                             // -o, the output's name or "primary"; "" for the focused one
  int64_t slide = 0;                              // -d, milliseconds, 0 to 1000
  std::vector<std::string> args;                  // the non-option arguments, in order
};

// Parses the arguments that follow argument 0. The parse stops at the first
// command-line error, whose text is the message without a line end.
//
// Option syntax: "-vh" groups letters; a value letter takes the rest of its
// argument ("-pleft") or the next argument ("-p left"); "--p=left" and
// "--p left" are the long forms, and "--v=false" sets a boolean. "--", a lone
// "-", an empty argument or the first argument not starting with "-" ends the
// options. The last of repeated options wins. At most one of -s, -x and -X
// may be set once the options are read.
Result<Options> parseOptions(const std::vector<std::string>& args);

// The same into `options`, which keeps what was read before a command-line
// error: -n before the error asks for that error in i3's nagbar too.
Result<void> parseOptionsInto(Options& options, const std::vector<std::string>& args);

// The option list that follows "Usage of ..." and sits inside the help text:
// one entry per option, ordered by letter, each ending with a line end.
std::string optionList();
