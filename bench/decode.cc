// How fast and how lean the tree decode is, beside simdjson's own parse of
// the same bytes: bench_decode [RUNS]
//
// The trees are made here, shaped like a busy desktop's: ten workspaces on
// two outputs, windows in tabbed stacks inside split columns, one in ten
// floating, long and non-ASCII titles, and every key that i3 4.22 sends.
// Memory is measured in a fresh child per tree, so that no earlier decode
// has left buffers behind: the peak of live heap bytes (counted here, and
// including capacity that simdjson reserves but never touches) and the peak
// of resident memory, both above what was in use before the decode.
#include <malloc.h>
#include <simdjson.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ipc/tree.h"

// Every heap byte in use, counted only in the child that measures memory,
// so that the timings pay nothing for it.
static bool counting = false;
static long long liveBytes = 0, peakBytes = 0;  // a block from before may be freed: below zero

void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (counting) {
    liveBytes += (long long)malloc_usable_size(p);
    peakBytes = std::max(peakBytes, liveBytes);
  }
  return p;
}
// Out of line: inlined, it would show GCC free() meeting a pointer from new.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (counting && p != nullptr) liveBytes -= (long long)malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

// A container as i3 describes it, before it is written out.
struct NodePlan {
  int64_t id = 0;
  std::string type, name, layout = "splith";
  int num = -1;         // workspaces only
  bool window = false;  // a window carries its X properties
  std::string title, windowClass, instance, mark;
  std::vector<NodePlan> nodes, floating;
};

class Desktop {
 public:
  explicit Desktop(int windows) : left_(windows) {}

  std::string json() {
    NodePlan root = con("root", "root");
    NodePlan scratchOutput = con("output", "__i3");
    NodePlan scratchContent = con("con", "content");
    scratchContent.nodes.push_back(workspace("__i3_scratch", -1, 0));
    scratchOutput.nodes.push_back(std::move(scratchContent));
    root.nodes.push_back(std::move(scratchOutput));
    int workspaces = std::min(10, std::max(1, left_));
    int total = left_;
    for (int output = 0; output < 2; output++) {
      NodePlan screen = con("output", output == 0 ? "DP-1" : "HDMI-1");
      screen.layout = "output";
      NodePlan content = con("con", "content");
      for (int w = output; w < workspaces; w += 2) {
        int windows = total / workspaces + (w < total % workspaces ? 1 : 0);
        content.nodes.push_back(workspace(std::to_string(w + 1), w + 1, windows));
      }
      screen.nodes.push_back(con("dockarea", "topdock"));
      screen.nodes.push_back(std::move(content));
      screen.nodes.push_back(con("dockarea", "bottomdock"));
      root.nodes.push_back(std::move(screen));
    }
    std::string out;
    write(out, root);
    return out;
  }

 private:
  NodePlan con(std::string type, std::string name) {
    NodePlan s;
    s.id = nextId_ += 0x1d0;
    s.type = std::move(type);
    s.name = std::move(name);
    return s;
  }

  uint32_t random() { return seed_ = seed_ * 1103515245 + 12345, seed_ >> 8; }

  NodePlan window() {
    static const char* const pages[] = {"Pull requests · project/frontend", "Überblick — Wikipedia",
                                        "Inbox (1,234) - someone@example.com", "Rust std::collections - Rust",
                                        "\\\"Quoted\\\" notes — Google Docs", "日本語のページ"};
    NodePlan s = con("con", "");
    s.window = true;
    int n = windowNo_++;
    switch (random() % 4) {
      case 0:
        s.title = std::string(pages[random() % 6]) + " (" + std::to_string(n) + ") — Mozilla Firefox";
        s.windowClass = "firefox", s.instance = "Navigator";
        break;
      case 1:
        s.title = "user@vm: ~/src/project" + std::to_string(n % 17) + "/src/module" + std::to_string(n);
        s.windowClass = "XTerm", s.instance = "xterm";
        break;
      case 2:
        s.title = "main" + std::to_string(n) + ".cc + (~/src/project) - VIM";
        s.windowClass = "Gvim", s.instance = "gvim";
        break;
      default:
        s.title = "Bericht " + std::to_string(n) + " – Entwurf.odt - LibreOffice Writer";
        s.windowClass = "libreoffice-writer", s.instance = "libreoffice";
    }
    s.name = s.title;
    if (n % 97 == 3) s.mark = "i3swoop" + std::to_string(n);
    return s;
  }

  NodePlan workspace(std::string name, int num, int windows) {
    NodePlan ws = con("workspace", std::move(name));
    ws.num = num;
    int floating = windows / 10;
    int tiled = windows - floating;
    // Tabbed stacks of three windows, four stacks to a column.
    for (int placed = 0; placed < tiled;) {
      NodePlan column = con("con", "");
      column.layout = "splitv";
      for (int stack = 0; stack < 4 && placed < tiled; stack++) {
        NodePlan tabs = con("con", "");
        tabs.layout = "tabbed";
        for (int i = 0; i < 3 && placed < tiled; i++, placed++) tabs.nodes.push_back(window());
        column.nodes.push_back(std::move(tabs));
      }
      ws.nodes.push_back(std::move(column));
    }
    for (int i = 0; i < floating; i++) {
      NodePlan holder = con("floating_con", "");
      holder.nodes.push_back(window());
      ws.floating.push_back(std::move(holder));
    }
    return ws;
  }

  static void rect(std::string& out, const char* key, int x, int y, int w, int h) {
    out += "\"" + std::string(key) + "\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) + "},";
  }

  static void nodeList(std::string& out, const char* key, const std::vector<NodePlan>& list) {
    out += "\"" + std::string(key) + "\":[";
    for (size_t i = 0; i < list.size(); i++) {
      if (i > 0) out += ',';
      write(out, list[i]);
    }
    out += "],";
  }

  static void write(std::string& out, const NodePlan& s) {
    auto text = [](const std::string& t) { return t.empty() ? std::string("null") : "\"" + t + "\""; };
    out += "{\"id\":" + std::to_string(s.id) + ",\"type\":\"" + s.type + "\",\"orientation\":\"" +
           (s.layout == "splitv" ? "vertical" : "horizontal") + "\",\"scratchpad_state\":\"none\",\"percent\":" +
           (s.window ? "0.333333" : "null") + ",\"urgent\":false,\"marks\":[" +
           (s.mark.empty() ? "" : "\"" + s.mark + "\"") + "],\"focused\":false";
    if (s.type != "root" && s.type != "output") out += ",\"output\":\"DP-1\"";
    out += ",\"layout\":\"" + s.layout +
           "\",\"workspace_layout\":\"default\",\"last_split_layout\":\"splith\",\"border\":\"normal\","
           "\"current_border_width\":" +
           (s.window ? "2" : "-1") + ",";
    rect(out, "rect", 1280, 18, 853, 1062);
    rect(out, "deco_rect", 0, 0, s.window ? 853 : 0, s.window ? 18 : 0);
    if (s.window) rect(out, "actual_deco_rect", 0, 0, 853, 18);
    rect(out, "window_rect", s.window ? 2 : 0, 0, s.window ? 849 : 0, s.window ? 1040 : 0);
    rect(out, "geometry", 0, 0, s.window ? 484 : 0, s.window ? 316 : 0);
    out += "\"name\":" + text(s.name) + ",\"window_icon_padding\":-1,";
    if (s.type == "workspace") {
      out += "\"num\":" + std::to_string(s.num) +
             ",\"gaps\":{\"inner\":0,\"outer\":0,\"top\":0,\"right\":0,\"bottom\":0,\"left\":0},";
    }
    out += "\"window\":" + (s.window ? std::to_string(6291468 + s.id % 100000) : "null") +
           ",\"window_type\":" + (s.window ? "\"normal\"" : "null") + ",";
    if (s.window) {
      out += "\"window_properties\":{\"class\":\"" + s.windowClass + "\",\"instance\":\"" + s.instance +
             "\",\"machine\":\"vm\",\"title\":\"" + s.title + "\",\"transient_for\":null},";
    }
    nodeList(out, "nodes", s.nodes);
    nodeList(out, "floating_nodes", s.floating);
    out += "\"focus\":[";
    std::vector<const NodePlan*> children;
    for (const NodePlan& c : s.floating) children.push_back(&c);
    for (const NodePlan& c : s.nodes) children.push_back(&c);
    for (size_t i = 0; i < children.size(); i++) out += (i > 0 ? "," : "") + std::to_string(children[i]->id);
    out += "],\"fullscreen_mode\":0,\"sticky\":false,\"floating\":\"auto_off\",\"swallows\":[]}";
  }

  int left_;
  int64_t nextId_ = 94599672319728;
  uint32_t seed_ = 12345;
  int windowNo_ = 0;
};

// The median timing of each of `runs` (each call times just the part that
// counts and returns the seconds it took). They are called in turn, so that
// all see the same machine, at least `count` times each and for at least a
// quarter of a second.
std::vector<double> medianTimes(int count, const std::vector<std::function<double()>>& runs) {
  std::vector<std::vector<double>> times(runs.size());
  auto start = std::chrono::steady_clock::now();
  while (int(times[0].size()) < count || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(250)) {
    for (size_t i = 0; i < runs.size(); i++) times[i].push_back(runs[i]());
  }
  std::vector<double> medians;
  for (std::vector<double>& t : times) {
    std::sort(t.begin(), t.end());
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

// Touches every key and value once: what any decoder on the parsed document
// pays before it stores anything.
size_t walk(simdjson::dom::element value) {
  size_t sum = 0;
  switch (value.type()) {
    case simdjson::dom::element_type::OBJECT:
      for (simdjson::dom::key_value_pair member : simdjson::dom::object(value)) {
        sum += member.key.size() + walk(member.value);
      }
      break;
    case simdjson::dom::element_type::ARRAY:
      for (simdjson::dom::element item : simdjson::dom::array(value)) sum += walk(item);
      break;
    case simdjson::dom::element_type::STRING: sum += std::string_view(value).size(); break;
    case simdjson::dom::element_type::INT64: sum += size_t(int64_t(value)); break;
    default: sum++;
  }
  return sum;
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  }
  return -1;
}

struct Memory {
  double peakHeap = 0, peakResident = 0, tree = 0;  // bytes
};

// One cold decode in a fresh child process.
Memory measureMemory(const std::string& json) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t child = fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the resident peak
    long residentBefore = statusKb("VmRSS:");
    counting = true;  // from zero: only what the decode allocates is counted
    Memory m;
    auto root = std::make_unique<ipc::I3Node>();
    if (!ipc::decodeNode(json, *root)) std::abort();
    ipc::parseTree(*root);
    m.peakHeap = double(peakBytes);
    m.peakResident = double(statusKb("VmHWM:") - residentBefore) * 1024;
    long long withTree = liveBytes;
    root.reset();  // what the tree itself holds is what goes with it
    m.tree = double(withTree - liveBytes);
    (void)!write(fds[1], &m, sizeof m);
    _exit(0);
  }
  close(fds[1]);
  Memory m;
  if (read(fds[0], &m, sizeof m) != sizeof m) std::abort();
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
  struct Row {
    const char* what;
    int windows;
    bool badByte;
  };
  const Row rows[] = {{"1 window", 1, false},
                      {"50 windows", 50, false},
                      {"200 windows", 200, false},
                      {"1000 windows", 1000, false},
                      {"1000, one bad UTF-8 byte", 1000, true}};
  std::vector<std::string> trees;
  std::vector<Memory> memory;
  for (const Row& row : rows) {
    trees.push_back(Desktop(row.windows).json());
    // A title byte that is not UTF-8 takes the repairing path.
    if (row.badByte) trees.back().replace(trees.back().find("Mozilla Firefox"), 1, "\xff");
    memory.push_back(measureMemory(trees.back()));
  }

  std::printf("median of at least %d runs; MB = 10^6 bytes; memory above the state before the decode\n", runs);
  std::printf("%-26s %9s %11s %6s %13s %6s %10s %10s %10s\n", "tree", "JSON", "parse MB/s", "+walk",
              "decode+link", "ratio", "peak heap", "peak RSS", "tree heap");
  simdjson::dom::parser parser;
  for (size_t t = 0; t < trees.size(); t++) {
    const std::string& json = trees[t];
    // The tree goes after its timing: what is measured is the decode, and
    // the next one reuses the memory, as a process that decodes often would.
    size_t sink = 0;
    auto parseOnly = [&](bool walking) {
      auto start = std::chrono::steady_clock::now();
      simdjson::dom::element root;
      simdjson::error_code error = parser.parse(json.data(), json.size()).get(root);
      if (error == simdjson::SUCCESS && walking) sink += walk(root);
      double took = since(start);
      if (error != simdjson::SUCCESS && !rows[t].badByte) std::abort();
      return took;
    };
    std::vector<double> medians = medianTimes(runs, {
        [&] { return parseOnly(false); },
        [&] { return parseOnly(true); },
        [&] {
          ipc::I3Node root;
          auto start = std::chrono::steady_clock::now();
          if (!ipc::decodeNode(json, root)) std::abort();
          ipc::parseTree(root);
          return since(start);
        },
    });
    if (sink == 1) std::printf(" ");  // keeps the walk from being optimised away
    double parse = medians[0], walked = medians[1], decode = medians[2];
    double mb = double(json.size()) / 1e6;
    const Memory& m = memory[t];
    std::printf("%-26s %7.0fKB %11.0f %6.2f %8.0f MB/s %6.2f %9.1fx %9.1fx %9.1fx\n", rows[t].what,
                double(json.size()) / 1e3, mb / parse, walked / parse, mb / decode, decode / parse,
                m.peakHeap / double(json.size()), m.peakResident / double(json.size()), m.tree / double(json.size()));
  }
  std::printf("(+walk and ratio: parse and a bare walk over every value, and decode+link, in units of the parse;\n"
              " memory as multiples of the JSON size; simdjson fails on the bad byte, so its parse there\n"
              " is only the failed attempt that the decode makes before repairing)\n");
}
