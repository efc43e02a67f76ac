#include <optional>
#include <string>
#include <vector>

#include "app/fake_platform.h"
#include "core/app/command_table.h"
#include "core/app/commands.h"
#include "core/app/platform.h"
#include "gtest/gtest.h"
#include "testing/cheap_pin_hash.h"
#include "testing/fake_clock.h"

namespace quelvo::app {
namespace {

std::string invalid(const std::string& message) {
  return R"({"error":{"code":"invalid-argument","message":")" + message + R"("}})";
}

class PlatformCommandsTest : public ::testing::Test {
 protected:
  PlatformCommandsTest() { addPlatformCommands(table_); }

  std::string call(const std::string& name, const std::string& args) {
    return table_.call(page_, name, args);
  }

  testing::FakeClock clock_;
  FakePlatform platform_;
  Services services_{&clock_, nullptr, &platform_, nullptr};
  CommandTable table_{services_};
  identity::PageSession page_;
};

TEST_F(PlatformCommandsTest, OpensLinksOfTheAllowedSchemesIgnoringCase) {
  const std::vector<std::string> urls = {
      "http://example.com", "HTTPS://example.com/a?b=c",   "mailto:turnos@example.com",
      "tel:+541145678900",  "sms:+541145678900?body=Hola", "WhatsApp://send?phone=54911",
      "whatsapp:+54911"};
  for (const std::string& url : urls) {
    platform_.calls.clear();
    EXPECT_EQ(call("open_external", R"({"url":")" + url + R"("})"), R"({"ok":null})") << url;
    EXPECT_EQ(platform_.calls, std::vector<std::string>{"external " + url}) << url;
  }
}

TEST_F(PlatformCommandsTest, ALinkTheSystemCouldNotOpenIsAnError) {
  platform_.opens = false;
  EXPECT_EQ(call("open_external", R"({"url":"https://wa.me/5491123456789?text=Hola"})"),
            R"({"error":{"code":"unavailable","message":"Esta computadora no pudo abrir el )"
            R"(enlace: no encontró un navegador ni un programa que lo abra."}})");
  EXPECT_EQ(platform_.calls,
            std::vector<std::string>{"external https://wa.me/5491123456789?text=Hola"});
}

TEST_F(PlatformCommandsTest, RefusesOtherLinksAndOpensNothing) {
  const std::vector<std::string> urls = {"javascript:alert(1)",
                                         "JavaScript:alert(1)",
                                         "file:///etc/passwd",
                                         "data:text/html,hola",
                                         "ftp://example.com",
                                         " https://example.com",
                                         "/agenda",
                                         "#ayuda",
                                         "httpx://example.com",
                                         "tel"};
  for (const std::string& url : urls) {
    EXPECT_EQ(call("open_external", R"({"url":")" + url + R"("})"),
              invalid("No se puede abrir ese enlace."))
        << url;
  }
  EXPECT_TRUE(platform_.calls.empty());
}

TEST_F(PlatformCommandsTest, TextArgumentsMustBeNonEmptyTexts) {
  struct Case {
    std::string name, args, message;
  };
  const std::vector<Case> cases = {
      {"open_external", "{}", R"(El dato \"url\" tiene que ser un texto.)"},
      {"open_external", R"({"url":5})", R"(El dato \"url\" tiene que ser un texto.)"},
      {"open_external", R"({"url":""})", R"(El dato \"url\" tiene que ser un texto.)"},
      {"reveal_in_folder", R"({"path":null})", R"(El dato \"path\" tiene que ser un texto.)"},
      {"reveal_in_folder", R"({"path":["/tmp"]})", R"(El dato \"path\" tiene que ser un texto.)"},
      {"dialog_save", R"({"filter":{"name":"Copia","extensions":["db"]}})",
       R"(El dato \"suggestedName\" tiene que ser un texto.)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.name, c.args), invalid(c.message)) << c.name << " " << c.args;
  }
  EXPECT_TRUE(platform_.calls.empty());
}

TEST_F(PlatformCommandsTest, SaveDialogGetsTheSuggestedNameAndFilter) {
  platform_.chosenPath = "/home/ana/Quelvo-copia-2026-03-07.db";
  EXPECT_EQ(call("dialog_save", R"({"suggestedName":"Quelvo-copia-2026-03-07.db",)"
                                R"("filter":{"name":"Copia de Quelvo","extensions":["db"]}})"),
            R"({"ok":"/home/ana/Quelvo-copia-2026-03-07.db"})");
  EXPECT_EQ(platform_.calls, std::vector<std::string>{"save Quelvo-copia-2026-03-07.db"});
  EXPECT_EQ(platform_.lastFilter.name, "Copia de Quelvo");
  EXPECT_EQ(platform_.lastFilter.extensions, std::vector<std::string>{"db"});
}

TEST_F(PlatformCommandsTest, CancelledDialogsAnswerNull) {
  platform_.chosenPath.reset();
  const std::string filter = R"("filter":{"name":"Copia de Quelvo","extensions":["db","sqlite"]})";
  EXPECT_EQ(call("dialog_save", R"({"suggestedName":"a.db",)" + filter + "}"), R"({"ok":null})");
  EXPECT_EQ(call("dialog_open", "{" + filter + "}"), R"({"ok":null})");
  EXPECT_EQ(platform_.calls, (std::vector<std::string>{"save a.db", "open"}));
  EXPECT_EQ(platform_.lastFilter.extensions, (std::vector<std::string>{"db", "sqlite"}));
}

TEST_F(PlatformCommandsTest, MalformedFiltersShowNoDialog) {
  const std::vector<std::string> filters = {
      "",
      R"(,"filter":"db")",
      R"(,"filter":{"extensions":["db"]})",
      R"(,"filter":{"name":"Copia","extensions":[]})",
      R"(,"filter":{"name":"Copia","extensions":"db"})",
      R"(,"filter":{"name":"Copia","extensions":["*.db"]})",
      R"(,"filter":{"name":"Copia","extensions":["db);;Todo (*"]})",
      R"(,"filter":{"name":"Copia","extensions":[""]})",
      R"(,"filter":{"name":"Copia","extensions":[7]})",
  };
  for (const std::string& filter : filters) {
    EXPECT_EQ(call("dialog_open", R"({"x":1)" + filter + "}"),
              invalid("El filtro de archivos no es válido."))
        << filter;
  }
  EXPECT_TRUE(platform_.calls.empty());
}

TEST_F(PlatformCommandsTest, RevealVersionAndRelaunchReachThePlatform) {
  EXPECT_EQ(call("reveal_in_folder", R"({"path":"/datos/copias"})"), R"({"ok":null})");
  EXPECT_EQ(call("app_version", ""), R"({"ok":"1.0.1"})");
  EXPECT_EQ(call("relaunch", "{}"), R"({"ok":null})");
  EXPECT_EQ(platform_.calls, (std::vector<std::string>{"reveal /datos/copias", "relaunch"}));
}

TEST_F(PlatformCommandsTest, UpdateCheckAnswersTheOfferWithNotesOnlyWhenThereAreSome) {
  EXPECT_EQ(call("update_check", "{}"), R"({"ok":null})");
  platform_.update = AvailableUpdate{"1.0.2", std::nullopt};
  EXPECT_EQ(call("update_check", "{}"), R"({"ok":{"version":"1.0.2"}})");
  platform_.update = AvailableUpdate{"1.1.0", "Agenda más rápida"};
  EXPECT_EQ(call("update_check", "{}"),
            R"({"ok":{"version":"1.1.0","notes":"Agenda más rápida"}})");
  platform_.updateFailure = "No se pudo conectar con el servidor de actualizaciones.";
  EXPECT_EQ(call("update_check", "{}"),
            R"({"error":{"message":"No se pudo conectar con el servidor de actualizaciones."}})");
}

TEST_F(PlatformCommandsTest, UpdateInstallPushesItsProgressToTheCallingPage) {
  std::vector<std::string> pushes;
  page_.push = [&pushes](const std::string& json) { pushes.push_back(json); };
  platform_.progressSteps = {0, 57, 100};
  EXPECT_EQ(call("update_install", R"({"version":"1.0.2"})"), R"({"ok":null})");
  EXPECT_EQ(platform_.calls, std::vector<std::string>{"install 1.0.2"});
  EXPECT_EQ(pushes, (std::vector<std::string>{R"({"type":"updateProgress","percent":0})",
                                              R"({"type":"updateProgress","percent":57})",
                                              R"({"type":"updateProgress","percent":100})"}));

  pushes.clear();
  platform_.progressSteps = {12};
  platform_.updateFailure = "La actualización no está firmada con la clave de Quelvo.";
  EXPECT_EQ(call("update_install", R"({"version":"1.0.2"})"),
            R"({"error":{"message":"La actualización no está firmada con la clave de Quelvo."}})");
  EXPECT_EQ(pushes.size(), 1u);

  // Installing names the version the page offered; without one nothing starts.
  platform_.calls.clear();
  EXPECT_EQ(call("update_install", "{}").find(R"("code":"invalid-argument")") != std::string::npos,
            true);
  EXPECT_TRUE(platform_.calls.empty());
}

TEST(PlatformCommandsWithoutPlatformTest, AnswerUnavailable) {
  testing::FakeClock clock;
  Services services{&clock, nullptr, nullptr, nullptr};
  CommandTable table(services);
  addPlatformCommands(table);
  identity::PageSession page;
  EXPECT_EQ(table.call(page, "app_version", "{}"),
            R"({"error":{"code":"unavailable","message":"Esta función es de la versión web y )"
            R"(no está en la versión de escritorio."}})");
}

}  // namespace
}  // namespace quelvo::app
