// The console host: exit statuses, messages for people and documents for programs, files, and calls that do not end.
// scripts/demo, which scripts/test runs, covers the rest: every command, and a proxy.
#include "host/Listing.h"
#include "host/Text.h"
#include "tests/LocalServiceFixture.h"
#include "tests/ScriptedService.h"
#include "tests/Table.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMap>
#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {

/// The service with a map in each state; "@NAME" in an argument is the map's identifier or the file of that name.
class HostTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    service = std::make_unique<LocalService>();
    ASSERT_EQ(service->administer({"--update-version", "5.0", "--update-url", "http://setup.example/5"}), "");
    content = QByteArray::fromStdString(randomBytes(300001));
    write("map", content);
    write("empty", "");
    write("small", content.left(5000));
    write("largest", "");
    ASSERT_TRUE(QFile::resize(service->path("largest"), 2147483001)); // a sparse file
    ASSERT_EQ(mkfifo(qPrintable(service->path("pipe")), 0600), 0);
    ASSERT_TRUE(QDir(service->path("")).mkdir("tarnwell"));
    write("tarnwell/tarnwell.ini", "timeout=9\n[work]\ntimeout=5\n");
    write("image", "\x89PNG\r\n\x1a\n and so on");
    for (const char* map : {"Goals", "Busy", "Removed"})
      save(map, "anna");
    save("Small", "anna", "@small");
    save("Empty", "anna", "@empty");
    save("Foreign", "carl");
    ASSERT_EQ(tarnwell({"delete", "Removed"}).status, 0);
    ASSERT_EQ(service->administer({"--start-collaboration", resolved("@Busy")}), "");
  }
  static void TearDownTestSuite() { service.reset(); }

  static Ended tarnwell(const QStringList& arguments, const QString& user = "anna",
                        const QString& password = "secretü") {
    QProcess process;
    start(process, QStringList{"--user", user} + arguments, {}, password);
    return finish(process);
  }

  /// Starts the host after `preparation`, shell commands.
  static void start(QProcess& process, const QStringList& arguments, const QString& preparation = {},
                    const QString& password = "secretü") {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARNWELL_PASSWORD", password);
    environment.insert("XDG_CONFIG_HOME", service->path(""));
    process.setProcessEnvironment(environment);
    QStringList all{"-c",         preparation + "exec \"$@\"", "sh",     TARNWELL_HOST,
                    "--endpoint", service->endpoint,           "--user", "anna"};
    for (const QString& argument : arguments)
      all += resolved(argument);
    process.start("sh", all);
  }

  static QString save(const QString& name, const QString& user, const QString& file = "@map") {
    const Ended run = tarnwell({"save", file, "--name", name, "--json"}, user);
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    return identifiers[name] = run.data()["map"].toObject()["id"].toString();
  }

  static QString resolved(const QString& argument) {
    if (!argument.startsWith('@'))
      return argument;
    const QString name = argument.mid(1);
    return identifiers.contains(name) ? identifiers[name] : service->path(name);
  }

  static void write(const QString& name, const QByteArray& bytes) {
    QFile file(service->path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  }

  static inline std::unique_ptr<LocalService> service;
  static inline QByteArray content;
  static inline QMap<QString, QString> identifiers;
};

const struct {
  QStringList arguments;
  int status;
  const char* resultName; // null for the host's own statuses
  QString user = "anna";
  QString password = "secretü";
} cases[] = {
    {{"login"}, 0, "ResultOk"},
    {{"list"}, 0, "ResultOk"},
    {{"list", "--lite", "--published"}, 0, "ResultOk"},
    {{"get", "Goals"}, 0, "ResultOk"},
    {{"save", "@map", "@Goals", "--force"}, 0, "ResultOk"},
    {{"rename", "Goals", "Goals"}, 0, "ResultOk"},
    {{"gallery", "@page"}, 0, "ResultOk"},
    {{"updates", "4.1", "--live-update-type", "1"}, 0, "ResultOk"},
    {{"updates", "4.1", "--application-type", "2"}, 0, "ResultOk"},
    {{"report", "Subject", "Message", "@map"}, 0, "ResultOk"},
    {{"updates", "5.0"}, 1, "ResultFailed"},
    {{"report", "a", "b", "--endpoint", "http://127.0.0.1:1/"}, 1, "ResultFailed"},
    {{"get", "00000001-0000-0000-0000-000000000000"}, 1, "ResultFailed"},
    {{"delete", "Goals"}, 4, "ResultNotAUser", "anna", "wrong"},
    {{"list"}, 5, "ResultNotPremiumAccount", "poor"},
    {{"save", "@map", "Goals"}, 6, "ResultFileExists"},
    {{"get", "@Foreign"}, 7, "ResultNoAccess"},
    {{"save", "@nowhere"}, 8, "ResultNoSuchFile"},
    {{"save", "/"}, 8, "ResultNoSuchFile"},
    {{"rename", "Busy", "New"}, 9, "ResultOngoingCollaboration"},
    {{"delete", "@Removed"}, 10, "ResultMapRemoved"},
    {{"get", "Nothing"}, 2, nullptr},
    {{"fly"}, 2, nullptr},
    {{"list", "--fast"}, 2, nullptr},
    {{"save", "@map", "--name", ""}, 2, nullptr},
    {{"get", "Goals", "Busy"}, 2, nullptr},
    {{"list", "--format", "csv"}, 2, nullptr},
    {{"list", "--timeout", "0"}, 2, nullptr},
    {{"list", "--profile", "home"}, 2, nullptr},
    {{"login", "--endpoint", "https://127.0.0.1/"}, 2, nullptr},
    {{"login", "--endpoint", "http:///service"}, 2, nullptr},
    {{"login", "--endpoint", "http://127.0.0.1/a b"}, 2, nullptr},
    {{"login", "--endpoint", "http://anna:secret@127.0.0.1/"}, 2, nullptr},
    {{"login", "--proxy", "anna:secret@127.0.0.1:1"}, 2, nullptr},
    {{"save", "@pipe"}, 3, nullptr},
    {{"save", "@largest"}, 3, nullptr},
    {{"save", "/proc/self/mem"}, 3, nullptr},
    {{"save", "@map", "--thumbnail", "/proc/self/mem"}, 3, nullptr},
    {{"rename", "Goals"}, 2, nullptr},
    {{"updates", "4", "--application-type", "two"}, 2, nullptr},
    {{"login", "--proxy", "nowhere"}, 2, nullptr},
    {{"save", "@map", "--thumbnail", "@nowhere"}, 3, nullptr},
    {{"login", "--plugin", "@nowhere"}, 3, nullptr},
    {{"get", "Goals", "-o", "@nowhere/file"}, 3, nullptr},
};
TEST_F(HostTest, ExitStatusIsTheResultForPeopleAndPrograms) {
  for (const auto& row : cases) {
    SCOPED_TRACE(row.arguments.join(' ').toStdString());
    const Ended people = tarnwell(row.arguments, row.user, row.password);
    EXPECT_EQ(people.status, row.status) << people.err.toStdString();
    EXPECT_FALSE(people.err.contains("secret")) << people.err.toStdString();
    const QString lastLine = QString::fromUtf8(people.err).trimmed().section('\n', -1);
    const QString beginning = row.resultName != nullptr ? QString("result %1 %2: ").arg(row.status).arg(row.resultName)
                                                        : QString("exit status %1: ").arg(row.status);
    EXPECT_TRUE(people.err.isEmpty() || lastLine.startsWith(beginning)) << people.err.toStdString();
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
}

TEST_F(HostTest, HelpNamesTheCommandAndGivesExamples) {
  for (const char* command : {"login", "list", "get", "save", "rename", "delete", "updates", "report", "gallery",
                              "config", "completion", "help"}) {
    const Ended run = tarnwell({command, "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(tarnwell({"help", command}).out, run.out);
    EXPECT_TRUE(run.out.contains(QByteArray("[options] ") + command)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QByteArray("\n  tarnwell ") + command)) << run.out.toStdString();
    EXPECT_TRUE(tarnwell({"--help"}).out.contains(QByteArray("\n  ") + command + ' '));
  }
}

const struct {
  Reply reply;
  const char* said;
  QStringList options = {};
} causes[] = {
    {reply(404, "no"), "HTTP status 404"},
    {reply(413, ""), "HTTP status 413"},
    {reply(407, ""), "the proxy refuses: HTTP status 407", {"--proxy", "127.0.0.1:PORT"}},
    {reply(500, message::fault("soap:Receiver")), "the fault \"no\""},
    {{"SSH-2.0\r\n"}, "not with HTTP"},
    {reply(200, "<html/>"), "not with SOAP"},
    {hangUp(0), "closes the connection"},
    {reply(200, message::envelope("")), "the service answers"},
    {hangUp(0), "nothing is known of the host", {"--endpoint", "http://nowhere.invalid/"}},
    {hangUp(0), "refuses the connection", {"--endpoint", "http://127.0.0.1:1/"}},
};
TEST_F(HostTest, FailureNamesItsCause) {
  for (const auto& row : causes) {
    const ScriptedService peer(row.reply);
    QStringList arguments{"login", "--endpoint", QString::fromStdString(peer.url())};
    arguments += row.options;
    const Ended run = tarnwell(arguments.replaceInStrings("PORT", QString::number(peer.port())));
    EXPECT_EQ(run.status, 1) << row.said;
    EXPECT_TRUE(run.err.contains(row.said)) << row.said << "\n" << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("secret")) << row.said;
  }
}

TEST_F(HostTest, CallsEndAtOnceByTimeLimitAndSignal) {
  QTcpServer silent; // the kernel accepts connections, nobody answers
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
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit); // by the signal, so that a loop in a shell ends
  EXPECT_TRUE(process.readAllStandardError().contains("exit status 130")); // printed before
}

TEST(TableTest, FitsTheTerminal) {
  QList<MapInfo> maps;
  for (const char* name : {"Goals", "日本語の地図 日本語の地図 日本語の地図 日本語の地図",
                           "👨‍👩‍👧 the family, é and a name that goes on and on"}) {
    maps += MapInfo();
    maps.last().setMapName(name);
    maps.last().setMapAuthor("somebody of a long name");
  }
  EXPECT_EQ(::tarnwell::displayWidth("日本 é"), 6);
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
  const auto stored = [] {
    const QJsonValue map = tarnwell({"list", "--json"}).data()["maps"].toArray().last();
    return QString("%1 %2 %3")
        .arg(map["preview"].toString().isEmpty())
        .arg(map["published"].toBool())
        .arg(map["description"].toString());
  };
  ASSERT_EQ(tarnwell(QStringList{"save", "@map", "--name", "Kept"} + given).status, 0);
  ASSERT_EQ(tarnwell({"save", "@empty", "Kept", "--force"}).status, 0);
  EXPECT_EQ(stored(), "0 1 Why");
  ASSERT_EQ(tarnwell({"save", "@empty", "--name", "Kept", "--force"}).status, 0);
  EXPECT_EQ(stored(), "0 1 Why");
  ASSERT_EQ(tarnwell({"save", "@map", "Kept", "--force", "--no-thumbnail", "--unpublished"}).status, 0);
  EXPECT_EQ(stored(), "1 0 Why");
  EXPECT_EQ(tarnwell({"get", "Kept"}).out, content);
}

TEST_F(HostTest, FilesAreWrittenWholeOrNotAtAll) {
  write("old", "old");
  QProcess limited;
  start(limited, {"get", "Small", "-o", "@old"}, "ulimit -f 1; trap '' XFSZ; ");
  EXPECT_EQ(finish(limited).status, 3);
  EXPECT_EQ(contentOf(service->path("old")), "old");

  QProcess reader;
  reader.start("cat", {service->path("pipe")});
  EXPECT_EQ(tarnwell({"get", "Small", "-o", "@pipe"}).status, 0);
  EXPECT_EQ(finish(reader).out, content.left(5000));
  EXPECT_FALSE(QFileInfo(service->path("pipe")).isFile());

  EXPECT_EQ(tarnwell({"get", "Goals", "Empty", "-o", "@."}).status, 0);
  EXPECT_EQ(contentOf(service->path("Goals.twlx")), content);
  EXPECT_EQ(contentOf(service->path("Empty.twlx")), QByteArray());
  EXPECT_EQ(tarnwell({"get", "Goals", "--json"}).data()["maps"].toArray().size(), 1);
}

TEST_F(HostTest, SettingsComeFromTheFirstThatHasThem) {
  const std::pair<QStringList, const char*> rows[] = {{{"--profile", "work", "--timeout", "3"}, "3 option"},
                                                      {{"--profile", "work"}, "5 profile work"},
                                                      {{}, "9 configuration file"}};
  for (const auto& [arguments, expected] : rows) {
    const Ended run = tarnwell(QStringList{"config", "--json"} + arguments);
    const QJsonValue timeout = run.data()["settings"].toArray()[4];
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
  EXPECT_EQ(tarnwell({"get", "Twin", "--json"}).data()["maps"].toArray().size(), 2);
  EXPECT_EQ(tarnwell({"get", "@Twin"}).out, content);
}

TEST_F(HostTest, GalleryAndTableShowHostileNamesAsText) {
  // Beside markup: a control character and an override of the text's direction.
  const QString control(QChar(0x9b)), reversal(QChar(0x202e));
  const QString name = QString("<script>\"&' %1%2").arg(control, reversal);
  ASSERT_EQ(tarnwell({"save", "@map", "--name", name, "--thumbnail", "@image", "--description", "<i>"}).status, 0);
  ASSERT_EQ(tarnwell({"gallery", "@page"}).status, 0);
  const QByteArray page = contentOf(service->path("page"));
  EXPECT_TRUE(page.contains("&lt;script&gt;&quot;&amp;'")) << page.toStdString();
  EXPECT_TRUE(page.contains("src=\"data:image/png;base64," + contentOf(service->path("image")).toBase64() + '"'));
  EXPECT_TRUE(page.contains("&lt;i&gt;"));
  EXPECT_FALSE(page.contains("<script") || page.contains("<i>"));
  for (const QByteArray& shown : {page, tarnwell({"list"}).out, tarnwell({"list", "--json"}).out})
    EXPECT_FALSE(shown.contains(control.toUtf8()) || shown.contains(reversal.toUtf8())) << shown.toStdString();
  EXPECT_EQ(tarnwell({"list", "--json"}).data()["maps"].toArray().last()["name"], name);
}

} // namespace
