// The console host: exit statuses, messages for people and documents for programs, files, and calls that do not end.
// scripts/demo, which scripts/test runs, covers the rest: every command, and a proxy.
#include "host/Listing.h"
#include "host/MapLookup.h"
#include "host/Text.h"
#include "host/WatchedCall.h"
#include "tests/LocalServiceFixture.h"
#include "tests/ScriptedService.h"
#include "tests/Table.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMap>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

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
    write("tarnwell/tarnwell.ini", settings);
    write(".twlx", "no name");
    write("image", "\x89PNG\r\n\x1a\n and so on IEND");
    for (const char* map : {"Goals", "Busy", "Removed"})
      save(map, "anna");
    save("Small", "anna", "@small");
    save("Empty", "anna", "@empty");
    save("Foreign", "carl");
    ASSERT_EQ(tarnwell({"delete", "Removed"}).status, 0);
    ASSERT_EQ(service->administer({"--start-collaboration", resolved("@Busy")}), "");
  }
  static void TearDownTestSuite() { service.reset(); }

  static Ended tarnwell(const QStringList& arguments, const QString& user = "anna", const QString& password = "secretü",
                        const QString& preparation = {}, const QByteArray& input = {}) {
    QProcess process;
    start(process, QStringList{"--user", user} + arguments, preparation, password);
    return finish(process, input);
  }

  /// Starts the host after `preparation`, shell commands. Without a password variable when `password` is null.
  static void start(QProcess& process, const QStringList& arguments, const QString& preparation = {},
                    const QString& password = "secretü") {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
      if (name.startsWith("TARNWELL_")) // of the shell that runs the tests
        environment.remove(name);
    if (!password.isNull())
      environment.insert("TARNWELL_PASSWORD", password);
    environment.insert("TARNWELL_PROXY_PASSWORD", "");
    environment.insert("XDG_CONFIG_HOME", service->path(""));
    process.setProcessEnvironment(environment);
    QStringList all{"-c",         preparation + "exec \"$@\"", "sh",     TARNWELL_HOST,
                    "--endpoint", service->endpoint,           "--user", "anna"};
    for (const QString& argument : arguments)
      all += resolved(argument);
    process.start("sh", all);
  }

  static void save(const QString& name, const QString& user, const QString& file = "@map") {
    const Ended run = tarnwell({"save", file, "--name", name, "--json"}, user);
    EXPECT_EQ(run.status, 0) << run.out.data();
    identifiers[name] = run.data()["map"].toObject()["id"].toString();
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

  static constexpr char settings[] = "timeout=9\n[work]\ntimeout=5\n";
  static inline std::unique_ptr<LocalService> service;
  static inline QByteArray content;
  static inline QMap<QString, QString> identifiers;
};

// Command lines, and how they all end.
const struct {
  QStringList commands;
  int status;
  const char* resultName; // null for the host's own statuses
  const char* said = "";  // part of what people see
  QString user = "anna";
  QString password = "secretü";
} cases[] = {
    {{"login", "login --verbose", "--version", "help", "completion bash", "list", "list --lite --published",
      "get Goals", "save @map @Goals --force", "rename Goals Goals", "gallery @page",
      "updates 4.1 --live-update-type 1", "updates 4.1 --application-type 2", "report Subject Message @map"},
     0,
     "ResultOk"},
    {{"help get", "get --help"}, 0, "ResultOk", "\n  tarnwell get "},
    {{"config --endpoint="}, 0, "ResultOk", "http://www."},
    {{"updates 5.0"}, 0, "ResultOk", "no newer setup"},
    {{"report a b --endpoint http://127.0.0.1:1/", "get 00000001-0000-0000-0000-000000000000"}, 1, "ResultFailed"},
    {{"delete Goals"}, 4, "ResultNotAUser", "", "anna", "wrong"},
    {{"list"}, 5, "ResultNotPremiumAccount", "", "poor"},
    {{"save @map Goals"}, 6, "ResultFileExists"},
    {{"get @Foreign"}, 7, "ResultNoAccess"},
    {{"save @nowhere", "save /"}, 8, "ResultNoSuchFile"},
    {{"rename Busy New"}, 9, "ResultOngoingCollaboration"},
    {{"delete @Removed"}, 10, "ResultMapRemoved"},
    {{"lits"}, 2, nullptr, "did you mean 'list'?"},
    {{"get Nothing", "fly", "config -json", "get Goals Busy", "save @.twlx", "save -", "list --fast",
      "save @map --name=", "list --format csv", "list --timeout -1", "list --profile home", "rename Goals",
      "updates 4 --application-type two", "login --endpoint https://127.0.0.1/", "login --endpoint http:///service",
      "login --endpoint \"http://127.0.0.1/a b\"", "login --endpoint http://anna:secret@127.0.0.1/",
      "login --proxy anna:secret@127.0.0.1:1", "login --proxy nowhere"},
     2,
     nullptr},
    {{"login --proxy 127.0.0.1:1 --proxy-user " + QString(761, 'u')}, 2, nullptr, "760 bytes", "anna", ""},
    {{"save @pipe", "save @largest", "save /proc/self/mem", "save @map --thumbnail /proc/self/mem",
      "save @map --thumbnail @nowhere", "login --plugin @nowhere"},
     3,
     nullptr},
    {{"save @map --name New --thumbnail @pipe"}, 3, nullptr, "nothing writes into"},
    {{"get Goals -o @nowhere/file"}, 3, nullptr, "No such file or directory"},
    {{"login --password-command \"echo secretü\""}, 0, "ResultOk", "", "anna", {}},
    {{"login --password-command \"printf secretü\\r\\nmore\""}, 0, "ResultOk", "", "anna", {}},
    {{"login --password-command \"echo secretü; true\""}, 4, "ResultNotAUser", "", "anna", {}}, // no shell
    {{"login --password-command false"}, 3, nullptr, "status 1", "anna", {}},
    {{"login --password-command /nowhere"}, 3, nullptr, "No such file", "anna", {}},
};

/// Adds the path of each value in `value` with its type: "data.maps[].id text".
void addPaths(const QString& path, const QJsonValue& value, QStringList& paths) {
  static const char* const types[] = {"null", "boolean", "number", "text", "list", "object"}; // as in QJsonValue::Type
  if (!path.isEmpty() && !value.isArray())
    paths += path + ' ' + types[value.type()];
  for (const QJsonValue entry : value.toArray())
    addPaths(path + "[]", entry, paths);
  for (const QString& key : value.toObject().keys())
    addPaths(path.isEmpty() ? key : path + '.' + key, value[key], paths);
}

TEST_F(HostTest, ExitStatusIsTheResultForPeopleAndPrograms) {
  QStringList paths;
  const auto check = [&paths](const QString& command, const auto& row) {
    SCOPED_TRACE(qPrintable(command));
    const QStringList arguments = QProcess::splitCommand(command);
    const Ended people = tarnwell(arguments, row.user, row.password);
    EXPECT_EQ(people.status, row.status) << people.err.data();
    EXPECT_FALSE(people.err.contains("secret")) << people.err.data();
    EXPECT_TRUE((people.out + people.err).contains(row.said)) << people.out.data() << people.err.data();
    const QString lastLine = QString::fromUtf8(people.err).trimmed().section('\n', -1);
    const QString beginning = QString(row.resultName ? "result %1 %2: " : "exit status %1%2: ");
    const bool tellsResult = row.status != 0 || arguments.contains("--verbose");
    EXPECT_EQ(lastLine.startsWith(beginning.arg(row.status).arg(row.resultName)), tellsResult) << people.err.data();
    EXPECT_EQ(people.err.contains("\ntry: "), row.status != 0) << people.err.data();

    const Ended program = tarnwell(arguments + QStringList{"--json"}, row.user, row.password);
    EXPECT_EQ(program.status, row.status);
    EXPECT_TRUE(program.err.isEmpty()) << program.err.data();
    const QJsonObject json = program.json();
    EXPECT_EQ(json["exitStatus"].toInt(-1), row.status) << program.out.data();
    EXPECT_EQ(json["result"], row.resultName ? QJsonValue(row.status) : QJsonValue());
    EXPECT_EQ(json["resultName"].toString(), QString(row.resultName));
    EXPECT_EQ(json.contains("advice"), row.status != 0);
    addPaths({}, json, paths);
  };
  for (const auto& row : cases)
    for (const QString& command : row.commands)
      check(command, row);
  // Several maps at once have more keys; the second time, the file is left.
  for (int run = 0; run < 2; ++run)
    addPaths({}, tarnwell({"get", "@Foreign", "Goals", "-o", "@several", "--json"}).json(), paths);
  QStringList documented;
  const QRegularExpression line("\n\\| (`[^|]*) \\| ([^|]*) \\|");
  for (auto lines = line.globalMatch(contentOf(TARNWELL_JSON_PAGE)); lines.hasNext();) {
    const QStringList cells = lines.next().capturedTexts();
    for (const QString& key : QString(cells[1]).remove('`').split(", "))
      for (const QString& type : cells[2].split(" or "))
        documented += key + ' ' + type;
  }
  for (const QString& path : paths + documented)
    EXPECT_TRUE((paths.contains(path) || path.endsWith(" null")) && documented.contains(path)) << path.toStdString();
}

Reply answered(const char* operation, const std::string& result) {
  return reply(200, message::answer(operation, result));
}
Reply listed(const char* name) {
  const std::string map = element("DesktopInfoClass", named(name) + "<Author/><Description/>");
  return answered("GetMapsListLite_NEW_DESKTOP", message::listing(*name ? map : ""));
}
const Reply loggedIn = answered("Login", message::loginValue("Success")), broken = hangUp(std::string::npos);
const Reply dbError = answered("SaveMap_NEW_DESKTOP", message::outcome("Success", "DbError"));
const Reply conflict = answered("RenameDesktopMap", message::outcome("Success", "FileExists"));
const Reply fault = reply(500, message::fault("soap:Receiver")), silence{"", std::string::npos, true};
const QString save = "save @small --name New", saveBig = "save @big --name New", retry = "login --retries 2";

/// What people read after a failure; each reply is used once.
const struct {
  QString command;
  std::vector<Reply> replies;
  const char* said;
  int status = 1;
} failures[] = {
    {"login --proxy 127.0.0.1:PORT", {reply(407, "")}, "the proxy refuses: HTTP status 407"},
    {"login", {chunks(7, 500, message::fault("soap:Receiver"))}, "the fault \"no\""},
    {"login", {reply(404, message::fault("soap:Sender"))}, "HTTP status 404 Scripted, \"no\""},
    {"login", {answered("Login", message::loginValue("DbError"))}, "the service answers \"DbError\""},
    {"login", {{"SSH-2.0\r\n"}}, "not with HTTP"},
    {"login", {reply(200, "<html/>")}, "not with SOAP"},
    {"login", {falseLength(message::envelope("").substr(0, 300))}, "breaks its response off"},
    {"login", {reply(200, message::envelope(""))}, "the service answers"},
    {"login --endpoint http://nowhere.invalid/", {}, "nothing is known of the host"},
    {"login --endpoint http://127.0.0.1:1/", {}, "refuses the connection"},
    {"login --timeout 0.2", {silence}, "within 0.2 s"},
    {"login --stall 0.2", {silence}, "no byte came or went for 0.2 s"},
    {retry, {broken, broken, loggedIn}, "logged in", 0},
    {retry, {broken, broken, broken}, "without a response; trying again"},
    {retry, {fault}, "the fault"},
    {"updates 4 --retries 2", {broken}, "without a response"},
    {"rename Old New", {loggedIn, listed("Old"), conflict}, "try: choose another NEWNAME", 6},
    {save, {loggedIn, listed(""), broken, listed("New")}, "without a response; the map is stored all the same\n"},
    {save, {loggedIn, listed(""), broken, listed("")}, "; the map is not stored so far: "},
    {save + " --timeout 0", {loggedIn, listed(""), broken, silence}, "; whether the map is stored is not known\n"},
    {save, {loggedIn, listed(""), dbError}, "not read or change its data; the map is not stored\n"},
    {saveBig, {loggedIn, listed(""), hangUp(1000)}, "during the request; the map is not stored\n"},
    {saveBig, {loggedIn, listed(""), {reply(413, "").bytes, 1000}}, "status 413 Scripted; the map is not stored\n"},
};
TEST_F(HostTest, FailureIsExplained) {
  write("big", content.repeated(100)); // more than the kernel takes from an upload that nobody reads
  for (const auto& row : failures) {
    const ScriptedService peer(row.replies.empty() ? std::vector{broken} : row.replies);
    QStringList arguments =
        QStringList{"--endpoint", QString::fromStdString(peer.url())} + QProcess::splitCommand(row.command);
    const Ended run = tarnwell(arguments.replaceInStrings("PORT", QString::number(peer.port())));
    EXPECT_EQ(run.status, row.status) << row.said;
    EXPECT_TRUE(run.err.contains(row.said)) << row.said << "\n" << run.err.data();
    EXPECT_FALSE(run.err.contains("secret")) << row.said;
    EXPECT_EQ(peer.requests().size(), row.replies.size()) << row.said;
  }
}

TEST_F(HostTest, CallsEndAtOnceBySignal) {
  QTcpServer silent; // the kernel accepts connections, nobody answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QProcess process;
  start(process, {"login", "--endpoint", QString("http://127.0.0.1:%1/").arg(silent.serverPort())});
  ASSERT_TRUE(silent.waitForNewConnection(patience));
  kill(static_cast<pid_t>(process.processId()), SIGINT);
  const Ended ended = finish(process);
  EXPECT_EQ(ended.status, -1) << "it ends by the signal, so that a loop in a shell ends";
  EXPECT_TRUE(ended.err.contains("exit status 130")) << "is printed before";
}

TEST(WatchedCallTest, NoSignalIsLost) {
  // It arrives while the call returns by itself.
  EXPECT_EQ(::tarnwell::watchCall({}, 1, {}, [] { return raise(SIGINT); }).signal, SIGINT);
}

// Beginning of the identifier and name; "@" is the rest of each identifier.
const char* const namedMaps = "67c8770b=Live|12345678=67c8770b@ backup of May|00000001=12345678@|00000002=ffffffff|"
                              "00000003=Twin|00000004=Twin|00000005=00000001";
// The text on the command line, and the name of the map that it means, or how many it can mean.
const char* const lookups = R"(
Live | Live
67c8770b@ | Live
{67C8770B@} | Live
67c8770b | Live
67c8770b@ backup of May | 67c8770b@ backup of May
67c8770b@ backup | 0 maps
{67c8770b@ | 0 maps
67c8770 | 0 maps
12345678@ | 2 maps
ffffffff | ffffffff
Twin | 2 maps
00000001 | 2 maps
00000006@ |
)";
TEST(MapLookupTest, OnlyTheNamedMapIsMeant) {
  const auto whole = [](const std::string& text) {
    return QString::fromStdString(replaced(text, "@", "-44f1-410a-ab9a-f9b5446f13ee"));
  };
  QList<MapInfo> maps;
  for (const std::string& map : cells(namedMaps)) {
    maps += MapInfo();
    maps.last().setMapID(QUuid(whole(map.substr(0, 8) + "@")));
    maps.last().setMapName(whole(map.substr(9)));
  }
  for (const auto& row : rows(lookups)) {
    QString found;
    try {
      found = ::tarnwell::findMap(maps, whole(row[0])).mapName();
    } catch (const ::tarnwell::CommandResult& failed) {
      EXPECT_EQ(failed.status, 2);
      found = QString("%1 maps").arg(failed.data["maps"].toArray().size());
    }
    EXPECT_EQ(found, whole(row[1])) << row[0];
  }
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

TEST_F(HostTest, OverwritingKeepsWhatIsNotGiven) {
  const std::pair<const char*, const char*> steps[] = {
      {"save @map --name Kept --thumbnail @image --description Why --published", "0 1 Why"},
      {"save @empty Kept --force", "0 1 Why"},
      {"save @empty --name Kept --force", "0 1 Why"},
      {"save @map Kept --force --no-thumbnail --unpublished", "1 0 Why"}};
  for (const auto& [command, expected] : steps) {
    ASSERT_EQ(tarnwell(QProcess::splitCommand(QString(command))).status, 0) << command;
    const QJsonValue map = tarnwell({"list", "--json"}).data()["maps"].toArray().last();
    const QString flags = QString("%1 %2 ").arg(map["preview"].toString().isEmpty()).arg(map["published"].toBool());
    EXPECT_EQ(flags + map["description"].toString(), expected);
  }
  EXPECT_EQ(tarnwell({"get", "Kept"}).out, content);
}

TEST_F(HostTest, FilesAreWrittenWholeOrNotAtAll) {
  write("old", "old");
  const Ended full = tarnwell({"get", "Small", "-o", "@old"}, "anna", "secretü", "ulimit -f 1; trap '' XFSZ; ");
  EXPECT_TRUE(full.status == 3 && full.err.contains("File too large")) << full.err.data();
  EXPECT_EQ(contentOf(service->path("old")), "old");

  QProcess reader;
  reader.start("cat", {service->path("pipe")});
  EXPECT_EQ(tarnwell({"get", "Small", "-o", "@pipe"}).status, 0);
  EXPECT_EQ(finish(reader).out, content.left(5000));
  EXPECT_FALSE(QFileInfo(service->path("pipe")).isFile());

  const QByteArray old = QFile::encodeName(service->path("old")), link = old + "link";
  ASSERT_TRUE(chmod(old, 0640) == 0 && ::link(old, link) == 0);
  const bool hasAttributes = setxattr(old, "user.kept", "x", 1, 0) == 0;
  const Ended linked = tarnwell({"get", "Small", "-o" + service->path("old")});
  EXPECT_TRUE(linked.err.contains("hard links) keep the old content")) << linked.err.data();
  EXPECT_EQ(contentOf(old), content.left(5000));
  EXPECT_EQ(contentOf(link), "old");
  struct stat now = {};
  EXPECT_TRUE(stat(old, &now) == 0 && (now.st_mode & 0777U) == 0640);
  EXPECT_EQ(getxattr(old, "user.kept", nullptr, 0) == 1, hasAttributes);
}

TEST_F(HostTest, EachMapGetsAFileOfItsOwnInTheFolder) {
  save("../x", "anna");
  save("Pair", "anna");
  save("Half", "anna", "@small");
  const QString second = "pair " + resolved("@Half");
  save(second, "anna");
  ASSERT_EQ(tarnwell({"save", "@small", "Half", "--force", "--name", "pair"}).status, 0);
  // A refused map does not stop the others.
  const QStringList get{"get", "@../x", "@Foreign", "@Pair", '@' + second, "@Half", "@Pair", "-o", "@folder"};
  const Ended run = tarnwell(get);
  EXPECT_TRUE(run.status == 7 && run.err.contains("\ntarnwell: downloaded 4 of 5 maps\n")) << run.err.data();
  EXPECT_EQ(run.out, "");
  const QDir folder(service->path("folder"));
  const QString files = "_._x.twlx|" + second + " 2.twlx|" + second + ".twlx|Pair.twlx";
  EXPECT_EQ(folder.entryList(QDir::Files).join('|').toStdString(), files.toStdString());
  EXPECT_EQ(contentOf(folder.filePath(second + " 2.twlx")), content.left(5000));

  const QString pair = folder.filePath("Pair.twlx");
  EXPECT_EQ(contentOf(pair), content);
  write("folder/Pair.twlx", "mine");
  const Ended again = tarnwell({"get", "Pair", "Empty", "-o", "@folder"});
  EXPECT_TRUE(again.status == 3 && again.err.contains("left \"" + pair.toUtf8())) << again.err.data();
  EXPECT_EQ(contentOf(pair), "mine");
  EXPECT_EQ(contentOf(folder.filePath("Empty.twlx")), QByteArray());
  EXPECT_EQ(tarnwell({"get", "Pair", "-o", "@folder", "--overwrite"}).status, 0);
  EXPECT_EQ(contentOf(pair), content);
}

TEST_F(HostTest, ProgramsGetAllTheyNeed) {
  const QString content64 = QString::fromLatin1(content.toBase64());
  EXPECT_EQ(tarnwell({"get", "Goals", "--json"}).data()["content"].toString(), content64);
  EXPECT_EQ(tarnwell({"save", "-", "--name", "Input"}, "anna", "secretü", {}, content).status, 0);
  EXPECT_EQ(tarnwell({"get", "Input"}).out, content);

  save("a\tb", "anna");
  const QStringList lines = QString::fromUtf8(tarnwell({"list", "--format", "tsv"}).out).split('\n');
  EXPECT_EQ(lines[0], "name\tauthor\tmodified\tpublished\tpreview\tidentifier");
  const QRegularExpression cells("^a b\t[^\t]+\t[0-9-]{10}T[0-9:]{8}Z\tno\t0\t" + resolved("@a\tb") + "$");
  EXPECT_EQ(lines.filter(cells).size(), 1) << lines.join('\n').toStdString();
}

TEST_F(HostTest, SaveTellsThatTheFileHasChanged) {
  write("changing", "before");
  QProcess process;
  start(process, {"save", "@changing", "--thumbnail", "@pipe"});
  QFile pipe(service->path("pipe"));
  ASSERT_TRUE(pipe.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
  // More than a pipe holds: once it is written, the host reads the thumbnail, and has read the map before.
  ASSERT_EQ(pipe.write(content.left(70000)), 70000);
  write("changing", "afterwards");
  pipe.close();
  const Ended run = finish(process);
  EXPECT_TRUE(run.status == 3 && run.err.contains("was saved: it had 6 bytes, and 10")) << run.err.data();
}

TEST_F(HostTest, SettingsComeFromTheFirstThatHasThem) {
  const struct {
    const char* command;
    const char* preparation;
    const char* expected; // a setting, or a part of the message
    QByteArray file = settings;
  } rows[] = {
      {"config --profile work --timeout 3", "", "timeout=3 option\n"},
      {"config --profile work", "", "timeout=5 profile work, line 3\n"},
      {"config", "export TARNWELL_PROFILE=work; ", "timeout=5 profile work, line 3\n"},
      {"config --profile=", "export TARNWELL_PROFILE=work; ", "timeout=9 configuration file, line 1\n"},
      {"config", "export TARNWELL_PROFILE=home; ", "has no profile \"home\""},
      {"config", "", "proxy-user=DOM\\anna configuration file, line 4\n",
       "# a comment\n; another\n\nproxy-user=DOM\\anna\n"},
      {"config", "", "proxy-user=\"a, b\"; #c=d%20 conf", "\xef\xbb\xbfproxy-user = \"a, b\"; #c=d%20 \r\n[x]\r\n"},
      {"config", "", "proxy-user= \n", "[x]\nproxy-user=x\n"},
      {"config", "", ", line 2: there is no key \"proxy-usr\"", "proxy-user=a\nproxy-usr=b\n"},
      {"config", "", ", line 3: passwords do not belong here", "proxy-user=a\n[x]\npassword=secret\n"},
      {"config", "", ", line 1: \"proxy-user\" is neither", "proxy-user\n"},
      {"config", "", ", line 2: a heading is [NAME]", "\n[x\n"},
      {"login", "", "not \"abc\" (configuration file, line 2)", "\ntimeout=abc\n"},
      {"config", "", ", line 2: \"proxy-user\" is given twice", "proxy-user=a\nproxy-user=b\n"},
  };
  for (const auto& row : rows) {
    write("tarnwell/tarnwell.ini", row.file);
    const QStringList arguments = QProcess::splitCommand(QString(row.command)) + QStringList{"--json"};
    const Ended run = tarnwell(arguments, "anna", "secretü", row.preparation);
    QString shown = run.json()["message"].toString();
    for (const QJsonValue setting : run.data()["settings"].toArray())
      shown += QString("%1=%2 %3\n")
                   .arg(setting["name"].toString(), setting["value"].toString(), setting["origin"].toString());
    EXPECT_TRUE(shown.contains(row.expected)) << row.expected << run.out.data();
    EXPECT_FALSE(run.out.contains("secret"));
  }
  write("tarnwell/tarnwell.ini", settings);
}

TEST_F(HostTest, GalleryAndTableShowHostileNamesAsText) {
  // Beside markup: a control character and an override of the text's direction.
  const QString control(QChar(0x9b)), reversal(QChar(0x202e));
  const QString name = QString("<script>\"&' %1%2").arg(control, reversal);
  ASSERT_EQ(tarnwell({"save", "@map", "--name", name, "--thumbnail", "@image", "--description", "<i>"}).status, 0);
  ASSERT_EQ(tarnwell({"gallery", "@page"}).status, 0);
  const QByteArray page = contentOf(service->path("page"));
  EXPECT_TRUE(page.contains("&lt;script&gt;&quot;&amp;'")) << page.toStdString();
  EXPECT_TRUE(page.contains("data=\"data:image/png;base64," + contentOf(service->path("image")).toBase64() + '"'));
  // Names of any direction and length; letters that nobody reads out; a contrast of at least 4.5 for "published".
  for (const char* part : {"<h2 dir=\"auto\">", "<p class=\"about\" dir=\"auto\">&lt;i&gt;", "<span dir=\"auto\">",
                           "<div class=\"view\" aria-hidden=\"true\">", " overflow-wrap: anywhere; }\nh2 b {",
                           "--good: #256840;", "--good: #7ccf9d;", "background: #2f7a4e26;"})
    EXPECT_TRUE(page.contains(part)) << part;
  EXPECT_TRUE(tarnwell({"gallery", "-", "--published"}, "carl").out.contains("There are no maps to show."));
  EXPECT_FALSE(page.contains("<script") || page.contains("<i>"));
  for (const QByteArray& shown : {page, tarnwell({"list"}).out, tarnwell({"list", "--json"}).out})
    EXPECT_FALSE(shown.contains(control.toUtf8()) || shown.contains(reversal.toUtf8())) << shown.toStdString();
  EXPECT_EQ(tarnwell({"list", "--json"}).data()["maps"].toArray().last()["name"], name);
}

} // namespace
