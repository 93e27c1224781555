// Times the start of the program to its mapped main window, against the floor: startup_floor
// --label, a Qt Widgets window of the same size holding one Japanese label in the window's font,
// the least program that does the same job (any window with Japanese text pays the font
// configuration, a face and its shaping, and the accessibility bridge before it is mapped). All
// run as whole processes, in turns, on a virtual X display of their own (an Xvfb this benchmark
// starts at 96 dpi, no window manager). A third program in the same turns, the bare window
// without the label, tells how much of the floor the label itself is.
//
// The time of one start runs from just before the process is spawned to the MapNotify of its
// top-level window, which the benchmark sees as an X client itself: it selects substructure
// events on the root window, so no polling and no window tool sits between the map and the
// clock. The process is then killed and the next one started.
//
// Each start gets a fresh temporary HOME (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR inside it), so the user's files are never touched. For Pomelda the data folder
// is seeded with a Quarn.hst naming the sample layout and the default profile, so that no message
// box comes before the window; every start must map a window of the size the first one had.
//
// Goal: the median start within 1.2 x the floor's median. Prints PASS or FAIL; exits 1 on FAIL.
// The ratio to the bare window is printed beside it, with no goal.
//
// Usage: bench_startup [rounds]   (default 15, after 2 rounds not counted)
// The programs are found beside this one: ../bin/pomelda and startup_floor.

#include "timing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using pomelda::bench::Clock;
using pomelda::bench::median;
using pomelda::bench::msSince;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "bench_startup: %s\n", what.c_str());
    std::exit(2);
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<char*> a;
    for (const auto& s : argv) {
        a.push_back(const_cast<char*>(s.c_str()));
    }
    a.push_back(nullptr);
    std::vector<char*> e;
    for (const auto& s : env) {
        e.push_back(const_cast<char*>(s.c_str()));
    }
    e.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The programs' own chatter (Qt's warnings) would only blur the table.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

void stop(pid_t pid)
{
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    for (int k = 0; k < 200; ++k) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The virtual display: an Xvfb that tells its display number through a pipe.
struct Display {
    pid_t pid = -1;
    std::string name;
    xcb_connection_t* conn = nullptr;

    Display()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            fail("no pipe");
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            env.emplace_back(*e);
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(),  "-screen", "0",    "1280x1024x24",
                              "-dpi", "96",         "-nolisten", "tcp",     nullptr};
        const int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            fail("cannot start Xvfb (scripts/deps screenshot installs it)");
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            fail("Xvfb gave no display number");
        }
        name = ":" + number;
        conn = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(conn)) {
            fail("cannot connect to Xvfb at " + name);
        }
        // Every map of a top-level window is reported to us.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn);
    }
    ~Display()
    {
        if (conn) {
            xcb_disconnect(conn);
        }
        stop(pid);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Drops the events of the processes before.
    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn)) {
            std::free(e);
        }
    }

    // Waits for the map of a top-level window (not an override-redirect pop-up) while `child`
    // runs; its size in `w` and `h`.
    bool waitForMap(pid_t child, int& w, int& h)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        pollfd p{xcb_get_file_descriptor(conn), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(conn)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
                const xcb_window_t win = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(e)->window : 0;
                std::free(e);
                if (mapped) {
                    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, win), nullptr);
                    w = g ? g->width : 0;
                    h = g ? g->height : 0;
                    std::free(g);
                    return true;
                }
            }
            if (xcb_connection_has_error(conn)) {
                fail("lost the connection to Xvfb");
            }
            if (waitpid(child, nullptr, WNOHANG) == child) {
                return false;
            }
            poll(&p, 1, 50);
        }
        return false;
    }
};

struct Program {
    const char* label;
    std::vector<std::string> argv;
    bool seed;  // give it a Quarn.hst, so that no message comes first
};

struct Start {
    double ms;
    int width;
    int height;
};

Start startOnce(Display& d, const Program& p)
{
    char tmpl[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(tmpl)) {
        fail("no temporary folder");
    }
    const fs::path home = tmpl;
    const std::map<std::string, fs::path> dirs = {{"XDG_DATA_HOME", home / ".local/share"},
                                                  {"XDG_CONFIG_HOME", home / ".config"},
                                                  {"XDG_CACHE_HOME", home / ".cache"},
                                                  {"XDG_RUNTIME_DIR", home / "run"}};
    for (const auto& [k, dir] : dirs) {
        fs::create_directories(dir);
    }
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    if (p.seed) {
        fs::create_directories(home / ".local/share/pomelda");
        std::ofstream(home / ".local/share/pomelda/Quarn.hst", std::ios::binary) << "'DBG=ON\r\nSample\r\nBJC-35v\r\n";
    }
    std::vector<std::string> env;
    const auto overridden = [&](const std::string& kv) {
        const std::string key = kv.substr(0, kv.find('='));
        return dirs.count(key) || key == "HOME" || key == "DISPLAY" || key == "QT_QPA_PLATFORM" ||
               key == "WAYLAND_DISPLAY" || key == "XAUTHORITY";
    };
    for (char** e = environ; *e; ++e) {
        if (!overridden(*e)) {
            env.emplace_back(*e);
        }
    }
    env.push_back("HOME=" + home.string());
    env.push_back("DISPLAY=" + d.name);
    env.push_back("QT_QPA_PLATFORM=xcb");
    for (const auto& [k, dir] : dirs) {
        env.push_back(k + "=" + dir.string());
    }

    d.drain();
    const auto t0 = Clock::now();
    const pid_t pid = spawn(p.argv, env);
    if (pid < 0) {
        fail(std::string("cannot start ") + p.argv[0]);
    }
    Start s{0, 0, 0};
    const bool mapped = d.waitForMap(pid, s.width, s.height);
    s.ms = msSince(t0);
    stop(pid);
    fs::remove_all(home);
    if (!mapped) {
        fail(std::string(p.label) + " mapped no window");
    }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    constexpr int WarmUp = 2;
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const std::string pomelda = (here / "../bin/pomelda").lexically_normal().string();
    const std::string floor = (here / "startup_floor").string();
    for (const std::string& f : {pomelda, floor}) {
        if (access(f.c_str(), X_OK) != 0) {
            fail("cannot find " + f);
        }
    }

    Display d;
    Program real{"pomelda", {pomelda}, true};
    // The floor's window takes the size of Pomelda's, menu bar included.
    const Start first = startOnce(d, real);
    if (first.width < 600 || first.height < 400) {
        fail("pomelda's first window is " + std::to_string(first.width) + " x " + std::to_string(first.height) +
             ": a message box came first?");
    }
    const std::string w = std::to_string(first.width);
    const std::string h = std::to_string(first.height);
    constexpr int Count = 3;
    const Program programs[Count] = {real, {"floor", {floor, w, h, "--label"}, false}, {"bare", {floor, w, h}, false}};

    std::vector<double> times[Count];
    for (int r = 0; r < WarmUp + rounds; ++r) {
        // In turns, the first of each round moving on by one every round.
        for (int k = 0; k < Count; ++k) {
            const int i = (k + r) % Count;
            const Start s = startOnce(d, programs[i]);
            if (s.width != first.width || s.height != first.height) {
                fail(std::string(programs[i].label) + " mapped a window of " + std::to_string(s.width) + " x " +
                     std::to_string(s.height) + ", not " + w + " x " + h);
            }
            if (r >= WarmUp) {
                times[i].push_back(s.ms);
            }
        }
    }
    std::printf("start-up to the mapped window, %d rounds in turns, window %d x %d on Xvfb %s\n", rounds, first.width,
                first.height, d.name.c_str());
    std::printf("%-10s %10s %10s %10s   (ms)\n", "program", "median", "min", "max");
    double med[Count];
    for (int k = 0; k < Count; ++k) {
        med[k] = median(times[k]);
        std::printf("%-10s %10.1f %10.1f %10.1f\n", programs[k].label, med[k],
                    *std::min_element(times[k].begin(), times[k].end()),
                    *std::max_element(times[k].begin(), times[k].end()));
    }
    const double ratio = med[0] / med[1];
    const bool ok = ratio <= 1.2;
    std::printf("     ratio of the medians %.2f x the bare window without the label (no goal)\n", med[0] / med[2]);
    std::printf("%s ratio of the medians %.2f x the floor, the window with one Japanese label (goal <= 1.2 x)\n",
                ok ? "PASS" : "FAIL", ratio);
    return ok ? 0 : 1;
}
