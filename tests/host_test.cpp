// The console host: exit statuses, messages for people and documents for programs, files, and calls that do not end.
// scripts/demo, which scripts/test runs, has what is not here: every command in use, and a proxy.
#include "host/CallMonitor.h"
#include "host/Listing.h"
#include "host/Text.h"
#include "tests/HostFixture.h"
#include "tests/Messages.h"
#include "tests/ScriptedService.h"

#include <QtCore/QJsonArray>
#include <QtNetwork/QTcpServer>
#include <csignal>
#include <future>
#include <sys/stat.h>

namespace {

struct Case {
  const char* name;
  QStringList arguments;
  int status;
  const char* resultName; // null for the host's own statuses
  QString user = "anna";
  QString password = "secret";
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

class StatusTest : public HostTest, public testing::WithParamInterface<Case> {};

TEST_P(StatusTest, ExitStatusIsTheResultForPeopleAndPrograms) {
  const Case& row = GetParam();
  const Ended people = tarnwell(row.arguments, row.user, row.password);
  EXPECT_EQ(people.status, row.status) << people.err.toStdString();
  EXPECT_FALSE(people.err.contains("secret")) << people.err.toStdString();
  const QString beginning = row.resultName != nullptr ? QString("result %1 %2: ").arg(row.status).arg(row.resultName)
                                                      : QString("exit status %1: ").arg(row.status);
  EXPECT_TRUE(people.err.isEmpty() || people.lastLine().startsWith(beginning)) << people.err.toStdString();
  EXPECT_EQ(people.err.contains("\ntry: "), row.status != 0) << people.err.toStdString();

  const Ended program = tarnwell(row.arguments + QStringList{"--json"}, row.user, row.password);
  EXPECT_EQ(program.status, row.status);
  EXPECT_TRUE(program.err.isEmpty()) << program.err.toStdString();
  const QJsonObject json = program.json();
  EXPECT_EQ(json["exitStatus"].toInt(-1), row.status) << program.out.toStdString();
  EXPECT_EQ(json["result"], row.resultName != nullptr ? QJsonValue(row.status) : QJsonValue());
  EXPECT_EQ(json["resultName"].toString(), QString(row.resultName));
  EXPECT_EQ(json.contains("advice"), row.status != 0);
}

const Case cases[] = {
    {"Login", {"login"}, 0, "ResultOk"},
    {"List", {"list"}, 0, "ResultOk"},
    {"ListLite", {"list", "--lite", "--published"}, 0, "ResultOk"},
    {"Get", {"get", "Goals"}, 0, "ResultOk"},
    {"SaveForced", {"save", "@map", "@Goals", "--force"}, 0, "ResultOk"},
    {"RenameToItself", {"rename", "Goals", "Goals"}, 0, "ResultOk"},
    {"Gallery", {"gallery", "@page"}, 0, "ResultOk"},
    {"Updates", {"updates", "4.1", "--live-update-type", "1"}, 0, "ResultOk"},
    {"UpdatesExtended", {"updates", "4.1", "--application-type", "2"}, 0, "ResultOk"},
    {"Report", {"report", "Subject", "Message", "@map"}, 0, "ResultOk"},
    {"NoNewerSetup", {"updates", "5.0"}, 1, "ResultFailed"},
    {"Several", {"get", "Goals", "Empty", "-o", "@."}, 0, "ResultOk"},
    {"ReportNotSent", {"report", "a", "b", "--endpoint", "http://127.0.0.1:1/"}, 1, "ResultFailed"},
    {"UnknownIdentifier", {"get", "00000001-0000-0000-0000-000000000000"}, 1, "ResultFailed"},
    {"WrongPassword", {"login"}, 4, "ResultNotAUser", "anna", "wrong"},
    {"MapCommandLogsInFirst", {"delete", "Goals"}, 4, "ResultNotAUser", "anna", "wrong"},
    {"NotPremium", {"list"}, 5, "ResultNotPremiumAccount", "bob"},
    {"SaveExisting", {"save", "@map", "Goals"}, 6, "ResultFileExists"},
    {"SaveSameName", {"save", "@map", "--name", "Goals"}, 6, "ResultFileExists"},
    {"GetForeign", {"get", "@Foreign"}, 7, "ResultNoAccess"},
    {"NoSuchFile", {"save", "@nowhere"}, 8, "ResultNoSuchFile"},
    {"SaveFolder", {"save", "/"}, 8, "ResultNoSuchFile"},
    {"RenameBusy", {"rename", "Busy", "New"}, 9, "ResultOngoingCollaboration"},
    {"DeleteRemoved", {"delete", "@Removed"}, 10, "ResultMapRemoved"},
    {"UnknownName", {"get", "Nothing"}, 2, nullptr},
    {"UnknownCommand", {"fly"}, 2, nullptr},
    {"UnknownOption", {"list", "--fast"}, 2, nullptr},
    {"MisspeltOption", {"list", "-dash"}, 2, nullptr}, // not -h among others
    {"MisspeltOptionAlone", {"-dash"}, 2, nullptr},
    {"EmptyName", {"save", "@map", "--name", ""}, 2, nullptr},
    {"SeveralToOutput", {"get", "Goals", "Busy"}, 2, nullptr},
    {"NoFormat", {"list", "--format", "csv"}, 2, nullptr},
    {"NoTimeout", {"list", "--timeout", "0"}, 2, nullptr},
    {"NoProfile", {"list", "--profile", "home"}, 2, nullptr},
    {"NotHttp", {"login", "--endpoint", "https://127.0.0.1/"}, 2, nullptr},
    {"NoHost", {"login", "--endpoint", "http:///service"}, 2, nullptr},
    {"BlankInEndpoint", {"login", "--endpoint", "http://127.0.0.1/a b"}, 2, nullptr},
    {"PasswordInEndpoint", {"login", "--endpoint", "http://anna:secret@127.0.0.1/"}, 2, nullptr},
    {"PasswordInProxy", {"login", "--proxy", "anna:secret@127.0.0.1:1"}, 2, nullptr},
    {"SavePipe", {"save", "@pipe"}, 3, nullptr},
    {"SaveLargest", {"save", "@largest"}, 3, nullptr},
    {"SaveReadError", {"save", "/proc/self/mem"}, 3, nullptr},
    {"ThumbnailReadError", {"save", "@map", "--thumbnail", "/proc/self/mem"}, 3, nullptr},
    {"MissingArgument", {"rename", "Goals"}, 2, nullptr},
    {"NotANumber", {"updates", "4", "--application-type", "two"}, 2, nullptr},
    {"BadProxy", {"login", "--proxy", "nowhere"}, 2, nullptr},
    {"NoThumbnail", {"save", "@map", "--thumbnail", "@nowhere"}, 3, nullptr},
    {"NoPlugin", {"login", "--plugin", "@nowhere"}, 3, nullptr},
    {"CannotWrite", {"get", "Goals", "-o", "@nowhere/file"}, 3, nullptr},
};
INSTANTIATE_TEST_SUITE_P(All, StatusTest, testing::ValuesIn(cases),
                         [](const auto& row) { return std::string(row.param.name); });

class HelpTest : public HostTest, public testing::WithParamInterface<const char*> {};

TEST_P(HelpTest, NamesTheCommandAndGivesExamples) {
  const Ended run = tarnwell({GetParam(), "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(tarnwell({"help", GetParam()}).out, run.out);
  EXPECT_TRUE(run.err.isEmpty());
  EXPECT_TRUE(run.out.contains(QByteArray("[options] ") + GetParam())) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QByteArray("\n  tarnwell ") + GetParam())) << run.out.toStdString();
  EXPECT_TRUE(tarnwell({"--help"}).out.contains(QByteArray("\n  ") + GetParam() + ' '));
}
INSTANTIATE_TEST_SUITE_P(All, HelpTest,
                         testing::Values("login", "list", "get", "save", "rename", "delete", "updates", "report",
                                         "gallery", "config", "completion", "help"));

struct Cause {
  const char* name;
  Reply reply;
  const char* said;
  QStringList options = {};
};
void PrintTo(const Cause& row, std::ostream* out) { *out << row.name; }

class CauseTest : public HostTest, public testing::WithParamInterface<Cause> {};

TEST_P(CauseTest, FailureNamesItsCause) {
  const ScriptedService peer(GetParam().reply);
  QStringList arguments{"login", "--endpoint", QString::fromStdString(peer.url())};
  arguments += GetParam().options;
  const Ended run = tarnwell(arguments.replaceInStrings("PORT", QString::number(peer.port())));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains(GetParam().said)) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("secret"));
}

const Cause causes[] = {
    {"NotFound", reply(404, "no"), "HTTP status 404"},
    {"TooLarge", reply(413, ""), "HTTP status 413"},
    {"Proxy", reply(407, ""), "the proxy refuses: HTTP status 407", {"--proxy", "127.0.0.1:PORT"}},
    {"Fault", reply(500, message::fault("soap:Receiver")), "the fault \"no\""},
    {"NotHttp", {"SSH-2.0\r\n"}, "not with HTTP"},
    {"NotSoap", reply(200, "<html/>"), "not with SOAP"},
    {"Closed", hangUp(0), "closes the connection"},
    {"ServiceError", reply(200, message::envelope("")), "the service answers"},
    {"NoHost", hangUp(0), "nothing is known of the host", {"--endpoint", "http://nowhere.invalid/"}},
    {"Refused", hangUp(0), "refuses the connection", {"--endpoint", "http://127.0.0.1:1/"}},
};
INSTANTIATE_TEST_SUITE_P(All, CauseTest, testing::ValuesIn(causes),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(HostTest, CallsEndAtOnceByTimeLimitAndSignal) {
  QTcpServer silent; // its kernel takes connections, nobody answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  const QString url = QString("http://127.0.0.1:%1/").arg(silent.serverPort());
  const Ended limited = tarnwell({"login", "--timeout", "0.2", "--endpoint", url});
  EXPECT_EQ(limited.status, 1);
  EXPECT_TRUE(limited.err.contains("did not complete its answer within 0.2 s")) << limited.err.toStdString();
  ASSERT_TRUE(silent.waitForNewConnection(patience));

  QProcess process;
  start(process, {"login", "--endpoint", url});
  ASSERT_TRUE(silent.waitForNewConnection(patience));
  kill(static_cast<pid_t>(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(patience));
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);                    // the signal's, so that a shell's loop ends
  EXPECT_TRUE(process.readAllStandardError().contains("exit status 130")); // said before
}

TEST(CallMonitorTest, EndsTheWatchedCallAlone) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  ::tarnwell::CallMonitor monitor(silent.serverPort());
  const auto call = [&silent] {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(silent.serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int connection = socket(AF_INET, SOCK_STREAM, 0);
    char answer = 0;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(connection, "Hello", 5, MSG_NOSIGNAL) == 5 && recv(connection, &answer, 1, 0) < 0)
      return -1;
    return close(connection);
  };
  std::future<int> other = std::async(std::launch::async, call);
  std::future<int> watched = std::async(std::launch::async, [&] {
    const ::tarnwell::CallMonitor::Watch watch(monitor);
    return call();
  });
  while (monitor.progress().acknowledged != 5) {
  }
  EXPECT_TRUE(monitor.endCall());
  EXPECT_EQ(watched.get(), 0);
  EXPECT_FALSE(monitor.endCall());
  EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  silent.close(); // resets it
}

TEST(TableTest, FitsTheTerminal) {
  QList<MapInfo> maps;
  for (const char* name : {"Goals", u8"日本語の地図 日本語の地図 日本語の地図 日本語の地図",
                           u8"👨‍👩‍👧 the family, é and a name that goes on and on"}) {
    maps += MapInfo();
    maps.last().setMapName(name);
    maps.last().setMapAuthor("somebody of a long name");
  }
  for (int width = 25; width < 140; width++) {
    for (const QString& line : ::tarnwell::mapTable(maps, true, width).split('\n'))
      EXPECT_LE(::tarnwell::displayWidth(line), width) << line.toStdString();
  }
}

TEST_F(HostTest, BrokenUploadTellsWhetherTheMapIsThere) {
  const std::string map = "<DesktopInfoClass><MapName>Goals</MapName><Author/><Description/></DesktopInfoClass>";
  const auto listing = [](const std::string& maps) {
    return reply(200, message::answer("GetMapsListLite_NEW_DESKTOP", message::listing(maps)));
  };
  const Reply login = reply(200, message::answer("Login", message::loginValue("Success")));
  for (const bool isStored : {false, true}) {
    const ScriptedService peer(
        {login, listing(""), hangUp(1000), reply(200, message::envelope("")), listing(isStored ? map : "")});
    const Ended run = tarnwell({"save", "@map", "--name", "Goals", "--endpoint", QString::fromStdString(peer.url())});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(isStored ? "the map is stored all the same" : "the map is not stored"))
        << run.err.toStdString();
  }
}

TEST_F(HostTest, OverwritingKeepsWhatIsNotGiven) {
  const QStringList given{"--thumbnail", "@image", "--description", "Why", "--published"};
  const auto stored = [](const QString& name) {
    for (const QJsonValue& map : tarnwell({"list", "--json"}).json()["data"].toObject()["maps"].toArray()) {
      if (map["name"] == name)
        return QString("%1 %2 %3")
            .arg(map["preview"].toString().isEmpty())
            .arg(map["published"].toBool())
            .arg(map["description"].toString());
    }
    return QString();
  };
  ASSERT_EQ(tarnwell(QStringList{"save", "@map", "--name", "Kept"} + given).status, 0);
  ASSERT_EQ(tarnwell({"save", "@empty", "Kept", "--force"}).status, 0);
  EXPECT_EQ(stored("Kept"), "0 1 Why");
  ASSERT_EQ(tarnwell({"save", "@empty", "--name", "Kept", "--force"}).status, 0);
  EXPECT_EQ(stored("Kept"), "0 1 Why");
  ASSERT_EQ(tarnwell({"save", "@map", "Kept", "--force", "--no-thumbnail", "--unpublished"}).status, 0);
  EXPECT_EQ(stored("Kept"), "1 0 Why");
  EXPECT_EQ(tarnwell({"get", "Kept"}).out, content);
}

TEST_F(HostTest, FilesAreWrittenWholeOrNotAtAll) {
  write("old", "old");
  QProcess limited;
  start(limited, {"get", "Small", "-o", "@old"}, "ulimit -f 1; trap '' XFSZ; ");
  EXPECT_EQ(finish(limited).status, 3);
  EXPECT_EQ(read("old"), "old");

  QProcess reader;
  reader.start("cat", {folder->filePath("pipe")});
  EXPECT_EQ(tarnwell({"get", "Small", "-o", "@pipe"}).status, 0);
  EXPECT_EQ(finish(reader).out, content.left(5000));
  struct stat status = {};
  EXPECT_TRUE(stat(qPrintable(folder->filePath("pipe")), &status) == 0 && S_ISFIFO(status.st_mode));

  EXPECT_EQ(tarnwell({"get", "Goals", "Empty", "-o", "@."}).status, 0);
  EXPECT_EQ(read("Goals.twlx"), content);
  EXPECT_EQ(read("Empty.twlx"), QByteArray());
  const QJsonArray maps = tarnwell({"get", "Goals", "--json"}).json()["data"].toObject()["maps"].toArray();
  EXPECT_EQ(maps.size(), 1);
}

TEST_F(HostTest, SettingsComeFromTheFirstThatHasThem) {
  const std::pair<QStringList, const char*> rows[] = {{{"--profile", "work", "--timeout", "3"}, "3 option"},
                                                      {{"--profile", "work"}, "5 profile work"},
                                                      {{}, "9 configuration file"}};
  for (const auto& [arguments, expected] : rows) {
    const Ended run = tarnwell(QStringList{"config", "--json"} + arguments);
    const QJsonValue timeout = run.json()["data"].toObject()["settings"].toArray()[4];
    EXPECT_EQ(timeout["value"].toString() + ' ' + timeout["origin"].toString(), expected) << run.out.toStdString();
  }
}

TEST_F(HostTest, AmbiguousNamesAreExplained) {
  save("Twin", "anna");
  save("Other", "anna");
  ASSERT_EQ(tarnwell({"save", "@map", "Other", "--force", "--name", "Twin"}).status, 0);
  const Ended people = tarnwell({"get", "Twin"});
  EXPECT_EQ(people.status, 2);
  EXPECT_TRUE(people.err.contains(resolved("@Twin").toUtf8()) && people.err.contains(resolved("@Other").toUtf8()));
  EXPECT_EQ(tarnwell({"get", "Twin", "--json"}).json()["data"].toObject()["maps"].toArray().size(), 2);
  EXPECT_EQ(tarnwell({"get", "@Twin"}).out, content);
}

TEST_F(HostTest, GalleryAndTableShowHostileNamesAsText) {
  // Beside markup: a control character and an override of the text's direction.
  const QChar control(0x9b);
  const QChar reversal(0x202e);
  const QString name = QString("<script>\"&' %1%2").arg(control).arg(reversal);
  ASSERT_EQ(tarnwell({"save", "@map", "--name", name, "--thumbnail", "@image", "--description", "<i>"}).status, 0);
  ASSERT_EQ(tarnwell({"gallery", "@page"}).status, 0);
  const QByteArray page = read("page");
  EXPECT_TRUE(page.contains("&lt;script&gt;&quot;&amp;'")) << page.toStdString();
  EXPECT_TRUE(page.contains("src=\"data:image/png;base64," + read("image").toBase64() + '"'));
  EXPECT_TRUE(page.contains("&lt;i&gt;"));
  EXPECT_FALSE(page.contains("<script") || page.contains("<i>"));
  for (const QByteArray& shown : {page, tarnwell({"list"}).out, tarnwell({"list", "--json"}).out})
    EXPECT_FALSE(shown.contains(QString(control).toUtf8()) || shown.contains(QString(reversal).toUtf8()))
        << shown.toStdString();
  const QJsonArray maps = tarnwell({"list", "--json"}).json()["data"].toObject()["maps"].toArray();
  EXPECT_TRUE(std::any_of(maps.begin(), maps.end(), [&](const QJsonValue& map) { return map["name"] == name; }));
}

} // namespace
