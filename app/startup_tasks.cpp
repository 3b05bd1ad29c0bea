#include "app/startup_tasks.h"

#include <algorithm>
#include <optional>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/http_transport.h"
#include "platform/shell_open.h"
#include "research/hosts.h"
#include "research/shared_state.h"
#include "web/text.h"
#include "web/web_fetch.h"

namespace app {
namespace {

using platform::gbk;

// The notice page travels over plain HTTP, so anyone on the way could name any target. Only a web
// address goes to the open action, never a local file or another scheme's handler, and it goes
// rebuilt from its parsed parts, so that nothing in it can pass as a second target or an argument to
// the program the system starts for it. "" for anything else, and for an address holding quotes,
// blanks or control characters, which no address of ours holds.
std::string openableAddress(std::string_view address) {
    const bool web = web::textPosition(address, "http://", 1, true) == 1 ||
                     web::textPosition(address, "https://", 1, true) == 1;
    const bool odd = std::any_of(address.begin(), address.end(), [](char c) {
        return c == '"' || c == '\'' || c == ' ' || (c >= 0 && c < 0x20) || c == 0x7F;
    });
    if (!web || odd) return {};
    const std::optional<platform::HttpUrl> parts = platform::splitHttpUrl(address);
    return parts ? platform::joinHttpUrl(*parts) : std::string();
}

}  // namespace

void showUseCounts() {
    const research::Hosts& h = research::hosts();
    const std::string page =
        web::WebFetch("http://" + h.counterHost + "/count1/count.asp?id=" + h.counterAccount + "&sx=1&ys=43", 0);
    const std::string today = web::textBetween(page, gbk("今天访问："), "&");
    const std::string total = web::textBetween(page, gbk("累计访问："), "&");
    if (platform::Control* window = research::mainControls().mainWindow) {
        platform::setControlText(window, gbk("Quorvik            今日使用次数：") + today +
                                             gbk("   累计使用人数：") + total);
    }
}

void checkUpdateNotice() {
    const std::string page = web::WebFetch("http://" + research::hosts().noticeHost + "/ruanjian/kz.html");
    const std::string flag = web::textBetween(page, "gx=", "&");
    const std::string address = openableAddress(web::textBetween(page, "tz=", "&"));
    if (flag != "1") return;
    // The program closes either way; an address the system could not open is shown first, so that
    // the seller can open it by hand instead of seeing the program vanish at every start.
    if (!address.empty() && !platform::shellOpen(address)) {
        platform::showMessage(gbk("有新版本，但无法打开下载网址，请手动打开：") + "\r\n" + address);
    }
    if (platform::Control* window = research::mainControls().mainWindow) platform::closeWindow(window);
}

}  // namespace app
