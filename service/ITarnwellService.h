// The interface between the host and the plug-in, all that a host knows. Header-only.
// Every operation blocks its caller for the whole exchange. Calls on one object must not overlap; separate
// objects are independent of each other.
#pragma once

/// @file
/// The interface, and the function that makes an object of it.

#include "service/MapInfo.h"
#include "service/ServiceResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

/// The cloud of the mind-mapping application. The order of the virtual functions is the plug-in's contract with
/// hosts that are already built: never reorder, insert or remove one, however oddly they are placed.
///
/// Operations that return int return a ServiceResult. Every one of them may return ResultFailed: there was no
/// connection or no answer, the answer was a SOAP fault or lacked its result, the service reported an error of its
/// own, there was no memory. Every one of them whose answer tells how the service judged name and password may return
/// ResultNotAUser or ResultNotPremiumAccount. Each operation lists what else it returns.
///
/// The service finds a map by its identifier alone. Name, author and the other texts of a record are sent with it, but
/// do not select the map.
class ITarnwellService {
public:
  /// Frees the object's memory. Sends nothing, and does not log out on the service.
  virtual ~ITarnwellService() = default;

  /// Logs in and keeps name and password for the calls that follow, whatever the result.
  /// - ResultOk: logged in.
  /// - ResultNotAUser, ResultNotPremiumAccount, or ResultFailed because of what the answer says: logged out.
  /// - ResultFailed before an answer was read: the login state stays as it was.
  virtual int login(QString userName, QString password) = 0;
  /// The name given to the last login, successful or not; null before the first.
  virtual QString currentUser() const = 0;
  /// Forgets that the user is logged in. Local: sends nothing, and currentUser() keeps its name.
  virtual void logout() = 0;

  /// Appends the user's maps, thumbnails included and contents not, to `maps`, which is never cleared. `isPublished`
  /// goes to the service, which selects by it.
  /// - ResultOk: all maps of the answer are appended; an answer without a list appends none.
  /// - ResultNotAUser, ResultNotPremiumAccount, ResultFailed: the list is unchanged.
  virtual int getDesktopMapsList(bool isPublished, QList<MapInfo>& maps) = 0;
  /// The same without thumbnails.
  virtual int getDesktopMapsListLite(bool isPublished, QList<MapInfo>& maps) = 0;
  /// Uploads the file `filePath` as the content of `info`, new (null identifier) or overwriting, with `thumbnail` as
  /// its preview. The name is that of `info`, not the file's. What `isForced` permits is the service's decision.
  ///
  /// Before anything is sent, `info` gets the file's bytes, its modification time, the name of its owner as author
  /// (empty if it cannot be looked up) and the thumbnail. These stay, whatever the service answers.
  ///
  /// A file that exists and cannot be opened is uploaded as an empty map, and ResultOk is possible: with `isForced`,
  /// the stored map is empty afterwards. Check QFileInfo::isReadable() first.
  /// - ResultOk: identifier and version of `info` are those that the service gave.
  /// - ResultNoSuchFile: the path names a directory or nothing. Nothing was sent, `info` is unchanged.
  /// - ResultFailed with `info` unchanged: the file is a device or a pipe, is too large for a QByteArray, or cannot be
  ///   read to its end; or there was no memory. Nothing was sent.
  /// - ResultFileExists: the map is already stored, and `isForced` was false.
  /// - ResultNoAccess, ResultOngoingCollaboration, ResultMapRemoved: as ServiceResult says.
  /// - ResultFailed otherwise: also when the service confirms the save without describing the map. The map is then
  ///   deleted from the service.
  virtual int saveMap(QString filePath, MapInfo& info, QByteArray thumbnail, bool isForced) = 0;
  /// Downloads the content of `info`.
  /// - ResultOk: content, author, version and format flag of `info` are the stored map's; the rest is unchanged.
  /// - ResultNoAccess, ResultOngoingCollaboration, ResultMapRemoved, ResultFileExists if the service says so, and the
  ///   results of every operation: `info` is unchanged.
  virtual int getMap(MapInfo& info) = 0;
  /// Removes the map from the service; never changes `info`. Results: as getMap().
  virtual int deleteMap(MapInfo& info) = 0;
  /// Renames the map on the service; never changes `info`, which keeps the old name. Results: as getMap().
  virtual int renameMap(MapInfo& info, const QString& newName) = 0;

  /// Asks for a newer setup than `version`. `liveUpdateType` goes to the service unchanged; the service alone knows
  /// what its values mean. True when getSetupUrl() and getSetupVersion() are both non-empty afterwards: a check that
  /// fails keeps the texts of an earlier one, so that it returns true too.
  virtual bool checkForUpdates(QString version, int liveUpdateType) = 0;
  /// The same with the kind of application, another number that the service alone knows.
  virtual bool checkForUpdatesExtended(QString version, int liveUpdateType, int applicationUpdateType) = 0;
  /// Where the newer setup is, by the last check that delivered both texts; null before.
  virtual QString getSetupUrl() const = 0;
  /// The newer setup's version, likewise.
  virtual QString getSetupVersion() const = 0;

  /// The service's URL; an empty text selects the built-in production service. Not validated: with one that is not
  /// "http://", a host and perhaps a port from 1 to 65535, every call fails. User and password in it
  /// ("http://user:password@host/") are sent unencrypted, as "Authorization: Basic".
  virtual void setEndPoint(QString endPoint) = 0;
  /// With `useProxy` the four values are stored and used; without, no proxy is used and the other arguments are
  /// ignored; a later setProxyHost() then begins with port 8080 and no credentials. User and password that are empty
  /// still send an (empty) Proxy-Authorization. With an empty host every call fails.
  virtual void setProxySettings(QString host, int port, QString user, QString password, bool useProxy) = 0;

  /// Whether the last answer to a login was a success and logout() was not called since. Informational only: no
  /// operation depends on it.
  virtual bool isUserLogon() const = 0;

  /// Sends a crash report with the bytes `attachment`. `fileName` is the name that the service gives them; no file is
  /// read. True when the service answered without a fault, whatever the answer says; false otherwise. Needs no login.
  virtual bool sendCrashReport(const QString& subject, const QString& message, const QString& fileName,
                               QByteArray attachment) = 0;

  ///@{
  /// Each sets one value at once, whatever `useProxy` was last: setProxyHost turns the proxy on again. Without a host,
  /// user and password go to the service itself, unencrypted, as Proxy-Authorization.
  virtual void setProxyHost(QString host) = 0;
  virtual void setProxyPort(int port) = 0;
  virtual void setProxyUser(QString user) = 0;
  virtual void setProxyPassword(QString password) = 0;
  ///@}
};

/// The plug-in's one exported function. Returns a new, independent service, logged out, on the test endpoint; the
/// caller deletes it. The plug-in for Qt 6 has it under another decorated name: values of Qt 5 and Qt 6 differ in
/// memory, and so a host finds no function in a plug-in for the other Qt.
#if QT_VERSION_MAJOR < 6
ITarnwellService* serviceFactory();
/// Its decorated name, by which a host finds it in the plug-in's file.
constexpr char serviceFactoryName[] = "_Z14serviceFactoryv";
#else
[[gnu::abi_tag("qt6")]] ITarnwellService* serviceFactory();
constexpr char serviceFactoryName[] = "_Z14serviceFactoryB3qt6v";
#endif
/// The type by which a host calls it.
using ServiceFactory = ITarnwellService* (*)();
