// KWin asked about its windows through a script.
#include "CKWinScript.h"

#include "CProcess.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Asks KWin for a window's place by writing a small script, having KWin load and run it over
// D-Bus, and reading the answer from KWin's log. Find does this in order: write, load, run, poll
// the log, unload; Send carries each D-Bus request. A counter gives each query its own tag, which
// names the script file, the loaded script and its output lines alike.
CKWinScript::CKWinScript(std::vector<std::pair<std::string, std::string>> busEnv,
                         std::string kwinLog, std::string scriptFolder)
    : env(std::move(busEnv)), log(std::move(kwinLog)), folder(std::move(scriptFolder))
{
}

// A sender that has not ended within 10 s gives no status, which compares unequal to 0 and so
// counts as a failure. The output is filled in even then.
bool CKWinScript::Send(const std::vector<std::string>& arguments, std::string& output)
{
    std::vector<std::string> argv = {"dbus-send", "--session", "--print-reply",
                                     "--dest=org.kde.KWin"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    CProcess::Options options;
    // Carries the session bus address, which decides which KWin is asked.
    options.env = env;
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Null;
    CProcess sender;
    if (!sender.Start(argv, options)) {
        return false;
    }
    const auto status = sender.Wait(std::chrono::seconds(10));
    output = sender.Output();
    return status == 0;
}

bool CKWinScript::ReadAnswer(const std::string& tag, const std::string& title, Window& window,
                             bool& found) const
{
    std::ifstream in(log);
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
        const auto start = line.find(tag + "|");
        if (start == std::string::npos) {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream rest(line.substr(start));
        for (std::string field; std::getline(rest, field, '|');) {
            fields.push_back(field);
        }
        if (fields.size() == 2 && fields[1] == "end") {
            ended = true;
        } else if (fields.size() == 7 && fields[1] == title) {
            window = {fields[2],
                      {std::stoi(fields[3]), std::stoi(fields[4]), std::stoi(fields[5]),
                       std::stoi(fields[6])}};
            found = true;
        }
    }
    return ended;
}

bool CKWinScript::Find(const std::string& title, Window& window)
{
    // Each query prints lines tagged with its own number, so that older answers in the log are
    // never taken for it. A line: tag|title|class|x|y|width|height; then the tag and "end".
    const std::string tag = "mandelbrot-query-" + std::to_string(++queries);
    const std::string path = folder + "/" + tag + ".js";
    {
        std::ofstream script(path);
        // KWin 6 names the list windowList; KWin 5 named it clientList.
        script << "const windows = workspace.windowList ? workspace.windowList()\n"
                  "                                     : workspace.clientList();\n"
                  "for (let i = 0; i < windows.length; i++) {\n"
                  "    const w = windows[i];\n"
                  "    const b = w.bufferGeometry;\n"
                  "    print(['"
               << tag
               << "', w.caption, w.resourceClass, b.x, b.y, b.width, b.height].join('|'));\n"
                  "}\n"
                  "print('"
               << tag << "|end');\n";
        if (!script) {
            return false;
        }
    }
    std::string reply;
    if (!Send(
            {"/Scripting", "org.kde.kwin.Scripting.loadScript", "string:" + path, "string:" + tag},
            reply)) {
        return false;
    }
    // The reply's "int32 N" names the script's object: /N on KWin 5, /Scripting/ScriptN on KWin 6.
    const auto number = reply.find("int32 ");
    bool found = false;
    const std::string id =
        number != std::string::npos ? std::to_string(std::stoi(reply.substr(number + 6))) : "";
    if (!id.empty() && (Send({"/" + id, "org.kde.kwin.Script.run"}, reply) ||
                        Send({"/Scripting/Script" + id, "org.kde.kwin.Script.run"}, reply))) {
        // The script prints into KWin's log; its end line says that the whole answer is there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ReadAnswer(tag, title, window, found) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    Send({"/Scripting", "org.kde.kwin.Scripting.unloadScript", "string:" + tag}, reply);
    return found;
}
