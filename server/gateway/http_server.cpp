#include "server/gateway/http_server.h"

#include <httplib.h>

#include "engine/log.h"
#include "server/gateway/gateway.h"

namespace Kestrel::Server {

struct HttpServer::Impl {
    Gateway& gateway;
    HttpServerOptions options;
    httplib::Server server;

    Impl(Gateway& g, HttpServerOptions o) : gateway(g), options(std::move(o)) {}

    void Serve(const httplib::Request& in, httplib::Response& out) {
        Request r;
        r.method = in.method;
        r.path = in.path;
        r.params.assign(in.params.begin(), in.params.end());
        r.headers.assign(in.headers.begin(), in.headers.end());
        r.body = in.body;
        r.remoteAddr = in.remote_addr;
        Reply reply = gateway.Handle(r);
        out.status = reply.status;
        for (auto& [k, v] : reply.headers) out.set_header(k, v);
        out.set_content(std::move(reply.body), reply.contentType.c_str());
    }
};

HttpServer::HttpServer(Gateway& gateway, HttpServerOptions options)
    : impl_(std::make_unique<Impl>(gateway, std::move(options))) {
    auto& s = impl_->server;
    const auto& o = impl_->options;
    size_t threads = o.threads ? o.threads : 1;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Without it every small answer waits for the peer's delayed ACK (~40 ms).
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(o.keepAliveMaxRequests);
    s.set_keep_alive_timeout(o.keepAliveSeconds);
    s.set_read_timeout(o.readTimeoutSeconds, 0);
    s.set_write_timeout(o.writeTimeoutSeconds, 0);
    s.set_payload_max_length(o.maxBodyBytes);
    auto handler = [this](const httplib::Request& in, httplib::Response& out) { impl_->Serve(in, out); };
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Patch(".*", handler);
    s.Delete(".*", handler);
    s.Options(".*", handler);
    // httplib's own refusals (oversize body, malformed request) come without a body.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* message = res.status == 413   ? "Request Too Long"
                              : res.status == 404 ? "Not Found"
                              : res.status == 414 ? "Request-URI Too Long"
                                                  : "Bad Request";
        if (res.status >= 500) message = "Internal server error";
        res.set_content(std::string("{\"message\":\"") + message + "\"}", "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Engine::Log::Error("request handler threw");
        res.status = 500;
        res.set_content("{\"message\":\"Internal server error\"}", "application/json");
    });
    if (o.accessLog)
        s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            Engine::Log::Info(req.method + " " + req.path + " " + std::to_string(res.status));
        });
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind() {
    auto& o = impl_->options;
    if (o.port == 0) {
        port_ = impl_->server.bind_to_any_port(o.host);
    } else {
        port_ = impl_->server.bind_to_port(o.host, o.port) ? o.port : -1;
    }
    return port_;
}

bool HttpServer::Run() { return impl_->server.listen_after_bind(); }

void HttpServer::Stop() {
    if (impl_) impl_->server.stop();
}

bool HttpServer::running() const { return impl_->server.is_running(); }

}  // namespace Kestrel::Server
