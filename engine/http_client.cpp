/*
 * Runs HTTP transfers on one libcurl multi handle, driven by polling. Send builds a Transfer,
 * points an easy handle's callbacks at it and lists it; when forced offline it lists the request
 * as refused, with the error already set. Poll advances the handles, turns finished transfers into
 * a status or an error, frees their curl resources, and then fills the operations and runs the
 * callbacks. Results are therefore delivered from Poll, even for refused requests.
 */
#include "engine/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/application.h"
#include "engine/log.h"

namespace Kestrel::Engine {

WaitUntil HttpOperation::Wait() const {
    // A weak reference keeps the waiting routine from holding the operation alive. If the
    // operation is destroyed first, the wait ends.
    std::weak_ptr<const HttpOperation> self = weak_from_this();
    return WaitUntil([self] {
        auto op = self.lock();
        return !op || op->done;
    });
}

struct HttpClient::Impl {
    struct Transfer {
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        curl_slist* resolveList = nullptr;
        HttpRequest request;
        HttpResponse response;
        Callback callback;
        std::shared_ptr<HttpOperation> op;
        bool tooLarge = false;
        // curl writes here while the easy handle lives. It starts empty so that Complete can tell
        // whether curl left a message.
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::vector<std::unique_ptr<Transfer>> refused;  // finished before starting (offline)

    static size_t OnBody(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * n;
        // Tested before appending, so the body never exceeds the limit. With a limit of 10 and 8
        // bytes held, 2 more fit and 3 abort.
        if (t->response.body.size() + bytes > t->request.maxResponseBytes) {
            t->tooLarge = true;
            return 0;  // aborts the transfer
        }
        t->response.body.append(data, bytes);
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::string line(data, size * n);
        auto colon = line.find(':');
        // Only the first colon splits the line, so "Host: a:80" gives the name "Host" and the
        // value "a:80".
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon), value = line.substr(colon + 1);
            auto trim = [](std::string& s) {
                while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
                size_t i = 0;
                while (i < s.size() && s[i] == ' ') ++i;
                s.erase(0, i);
            };
            trim(name);
            trim(value);
            t->response.headers.emplace_back(std::move(name), std::move(value));
        } else if (line.rfind("HTTP/", 0) == 0) {
            t->response.headers.clear();  // a new response (after 100-continue or a redirect)
        }
        // Any other count would make curl abort the transfer.
        return size * n;
    }

    void Free(Transfer& t) {
        if (t.easy) {
            // The easy handle must leave the multi handle before it is cleaned up. The lists go
            // last because curl uses them without copying.
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headerList) curl_slist_free_all(t.headerList);
        if (t.resolveList) curl_slist_free_all(t.resolveList);
        t.headerList = t.resolveList = nullptr;
    }

    void Complete(Transfer& t, CURLcode code) {
        HttpResponse& r = t.response;
        // CURLE_OK means that an answer arrived, whatever its status. A 404 sets isHttpError and
        // the error "HTTP 404", keeps its body, and still counts as a working connection.
        if (code == CURLE_OK) {
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
            r.isHttpError = r.status >= 400;
            if (r.isHttpError) r.error = "HTTP " + std::to_string(r.status);
            Application::ReportConnectionResult(true);
            return;
        }
        r.isNetworkError = true;
        // A partly received body is dropped, so it cannot be taken for a full one.
        r.body.clear();
        // The limit in OnBody caused this failure, so curl's own write error is replaced and
        // nothing is reported about the connection.
        if (t.tooLarge) {
            r.error = "response larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
            return;
        }
        r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        r.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
        if (r.timedOut) r.error = "timed out: " + r.error;
        // Only these codes count against the connection. Others, such as a certificate failure,
        // leave the reported state as it was.
        switch (code) {
            case CURLE_COULDNT_CONNECT:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_OPERATION_TIMEDOUT:
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR: Application::ReportConnectionResult(false); break;
            default: break;
        }
    }
};

namespace {
std::unique_ptr<HttpClient>& MainClient() {
    static std::unique_ptr<HttpClient> c;
    return c;
}
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

HttpClient& HttpClient::main() {
    auto& c = MainClient();
    // Created on first use, so a call after Shutdown builds a new client.
    if (!c) c = std::make_unique<HttpClient>();
    return *c;
}

void HttpClient::Shutdown() { MainClient().reset(); }

void HttpClient::PollMain() {
    if (auto& c = MainClient()) c->Poll();
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, 16L);
}

HttpClient::~HttpClient() {
    // The easy handles have to be detached and freed before the multi handle they belong to.
    CancelAll();
    curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<HttpOperation> HttpClient::Send(HttpRequest request, Callback callback) {
    auto t = std::make_unique<Impl::Transfer>();
    t->request = std::move(request);
    t->callback = std::move(callback);
    t->op = std::make_shared<HttpOperation>();
    auto op = t->op;
    if (Application::forcedOffline()) {
        t->response.isNetworkError = true;
        t->response.error = "offline";
        // Held for the next Poll so that the callback never runs inside Send.
        impl_->refused.push_back(std::move(t));
        return op;
    }
    CURL* e = curl_easy_init();
    t->easy = e;
    // Refers to the stored request, since the parameter has been moved from. The body pointer
    // given to curl below must stay valid until the transfer ends.
    const HttpRequest& rq = t->request;
    curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // curl takes 0 as no time limit, so zero or negative seconds are raised to 1 ms.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(rq.timeoutSeconds, 0.001f) * 1000));
    // Connecting may not outlast the whole request: 5 s within a total of 3 s becomes 3000 ms.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(std::min(rq.connectTimeoutSeconds, rq.timeoutSeconds), 0.001f) * 1000));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!rq.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, rq.caFile.c_str());
    for (const auto& r : rq.resolve) t->resolveList = curl_slist_append(t->resolveList, r.c_str());
    if (t->resolveList) curl_easy_setopt(e, CURLOPT_RESOLVE, t->resolveList);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    if (rq.method == "POST" || rq.method == "PUT" || rq.method == "PATCH") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, rq.body.data());
        // The explicit size lets a body contain zero bytes; curl would otherwise stop at the first
        // one.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
        // POSTFIELDS selects POST, so PUT and PATCH only replace the verb and still send the body.
        if (rq.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, rq.method.c_str());
    } else if (rq.method == "HEAD") {
        // Without this curl would wait for a body that a HEAD answer does not have.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (rq.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, rq.method.c_str());
    }
    t->headerList = curl_slist_append(t->headerList, "Expect:");  // no 100-continue round trip
    for (const auto& [k, v] : rq.headers) t->headerList = curl_slist_append(t->headerList, (k + ": " + v).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_multi_add_handle(impl_->multi, e);
    // Moving the unique_ptr leaves the Transfer at the same address, so the pointers given to curl
    // remain valid.
    impl_->transfers.push_back(std::move(t));
    return op;
}

void HttpClient::Poll() {
    // Taken out first, so a request refused during a callback waits for the next Poll and does not
    // disturb the loop below.
    std::vector<std::unique_ptr<Impl::Transfer>> finished = std::move(impl_->refused);
    impl_->refused.clear();
    if (!impl_->transfers.empty()) {
        int running = 0;
        curl_multi_perform(impl_->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                                   [&](const auto& t) { return t->easy == msg->easy_handle; });
            if (it == impl_->transfers.end()) continue;
            // The result and status are read before Free, which invalidates both the message and
            // the easy handle.
            impl_->Complete(**it, msg->data.result);
            impl_->Free(**it);
            finished.push_back(std::move(*it));
            impl_->transfers.erase(it);
        }
    }
    // Callbacks last: they may start new requests.
    for (auto& t : finished) {
        // The operation is completed before its callback runs, so code called from there already
        // sees it as done.
        t->op->response = t->response;
        t->op->done = true;
        if (t->callback) t->callback(t->response);
    }
}

size_t HttpClient::Pending() const { return impl_->transfers.size() + impl_->refused.size(); }

void HttpClient::CancelAll() {
    // Transfer has no destructor that releases curl's resources, so they must be freed before the
    // list is cleared.
    for (auto& t : impl_->transfers) impl_->Free(*t);
    impl_->transfers.clear();
    impl_->refused.clear();
}

}  // namespace Kestrel::Engine
