// qorvane-demo-server: a sample hospital on 127.0.0.1 for local runs, trainings and the
// end-to-end tests.
//   qorvane-demo-server [--port N] [--seed FOLDER] [--data FOLDER] [--reset] [--log FILE]
// Port 0 (the default) takes a free port. --seed names the data files (assets/demo by default).
// What is written is kept for the run; with --data in the SQLite file "sample-hospital.sqlite" of
// that folder, which later runs read again, and --reset forgets what it kept. The first line
// printed is "listening on <address>", then "erp web on <address>" (the ERP's own web address,
// another port, which serves the partners' pictures), then "keeping the records in <file>" (or "in memory") and
// the demo users; every request goes to the log file as one JSON line (method, path, query, body,
// status, route), and a request no route answers is also printed on standard error.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "demo_hospital.h"

namespace {

httplib::Server* running = nullptr;
httplib::Server* runningErpWeb = nullptr;

void stopOnSignal(int) {
    if (runningErpWeb) runningErpWeb->stop();
    if (running) running->stop();
}

int usage() {
    std::cerr << "usage: qorvane-demo-server [--port N] [--seed FOLDER] [--data FOLDER] [--reset] [--log FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    his::demo::DemoHospital::Options options{HIS_DEMO_DATA_DIR, {}, false};
    std::string logPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reset") {
            options.reset = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        if (arg == "--port") {
            try {
                port = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                return usage();
            }
            if (port < 0 || port > 65535) return usage();
        } else if (arg == "--seed") {
            options.seed = argv[++i];
        } else if (arg == "--data") {
            options.store = argv[++i];
            if (options.store.empty()) return usage();
        } else if (arg == "--log") {
            logPath = argv[++i];
        } else {
            return usage();
        }
    }

    his::demo::DemoHospital hospital;
    std::string error;
    if (!hospital.open(options, &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::ofstream log;
    if (!logPath.empty()) {
        log.open(logPath, std::ios::app);
        if (!log) {
            std::cerr << "Cannot write the log file " << logPath << "\n";
            return 1;
        }
    }
    std::mutex logMutex;

    httplib::Server server;
    const auto handler = [&](const httplib::Request& req, httplib::Response& res) {
        his::demo::DemoRequest request;
        request.method = req.method;
        request.path = req.path;
        if (const auto q = req.target.find('?'); q != std::string::npos) request.query = req.target.substr(q + 1);
        request.body = req.body;
        request.authorization = req.get_header_value("Authorization");
        for (const auto& [name, file] : req.files)
            if (request.body.empty()) request.body = "{\"upload\":\"" + file.filename + "\"}";
        const his::demo::DemoReply reply = hospital.handle(request);
        res.status = reply.status;
        res.set_content(reply.body, "application/json; charset=utf-8");

        std::lock_guard lock(logMutex);
        if (reply.route.empty()) std::cerr << "no route: " << req.method << " " << req.path << std::endl;
        if (log) {
            his::demo::Json line{{"method", request.method}, {"path", request.path}, {"query", request.query},
                                 {"status", reply.status}, {"route", reply.route}};
            his::demo::Json body = his::demo::Json::parse(request.body, nullptr, false);
            line["body"] = body.is_discarded() ? his::demo::Json(request.body) : body;
            log << line.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace) << std::endl;
        }
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);

    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::cerr << "Cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    hospital.setOrigin("http://127.0.0.1:" + std::to_string(bound));
    // The ERP's web address is another origin: the program sends it none of the hospital's headers.
    httplib::Server erpWeb;
    erpWeb.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        const his::demo::DemoReply reply = hospital.handleErpWeb(req.path);
        res.status = reply.status;
        if (reply.status == 200) res.set_content(reply.body, "image/png");
        else res.set_content(reply.body, "application/json; charset=utf-8");
        std::lock_guard lock(logMutex);
        if (log) {
            his::demo::Json line{{"method", req.method}, {"path", req.path}, {"query", ""}, {"status", reply.status},
                                 {"route", reply.route}, {"origin", "erp"},
                                 {"authorization", !req.get_header_value("Authorization").empty()}};
            log << line.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace) << std::endl;
        }
    });
    const int erpBound = erpWeb.bind_to_any_port("127.0.0.1");
    if (erpBound <= 0) {
        std::cerr << "Cannot listen on 127.0.0.1 for the ERP's web address\n";
        return 1;
    }
    std::cout << "listening on http://127.0.0.1:" << bound << "\n";
    std::cout << "erp web on http://127.0.0.1:" << erpBound << "\n";
    const std::string kept = hospital.storePath();
    std::cout << "keeping the records " << (kept.empty() ? std::string("in memory") : "in " + kept) << "\n";
    for (const auto& [user, password] : hospital.demoUsers())
        std::cout << "demo user: " << user << "  password: " << password << "\n";
    std::cout.flush();

    running = &server;
    runningErpWeb = &erpWeb;
    std::signal(SIGTERM, stopOnSignal);
    std::signal(SIGINT, stopOnSignal);
    std::thread erpThread([&erpWeb] { erpWeb.listen_after_bind(); });
    server.listen_after_bind();
    erpWeb.stop();
    erpThread.join();
    running = nullptr;
    runningErpWeb = nullptr;
    return 0;
}
