// The installer's Windows layer against the Windows services as Wine gives them.
//
// Wine implements some of these services fully (tokens and access checks,
// shell folders, the temporary folder, message texts, reading INF files) and
// others only in part (its INF list is empty, and it reports device updates
// as done with no device). The tests hold our code to what the service
// answered, never to a success Wine invents.

#include <string.h>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <set>
#include <string>

#include "arduino/folder_search.h"
#include "arduino/shell_folders.h"
#include "core/installer_state.h"
#include "driver/device_update.h"
#include "driver/driver_package.h"
#include "driver/inf_text.h"
#include "driver/installed_driver.h"
#include "driver/is_admin.h"
#include "driver/setup_api.h"
#include "install/file_closer.h"
#include "install/file_writer.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/last_error.h"
#include "install/shown_path.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/temp_dir.h"

// The shipped driver INF and its device ID.
static const std::string package_inf = PELLIXKIT_SOURCE_DIR "/payload/demo/cdcacm.inf";
#define PACKAGE_ID "USB\\Class_02&SubClass_02&Prot_01"

class WindowsLayerTest : public TempDirTest {
protected:
  void TearDown() override {
    for (int i = 0; i < state.driver_inf_count; i++) {
      free(state.driver_inf_paths[i]);
      free(state.driver_inf_installed[i]);
    }
    TempDirTest::TearDown();
  }

  // @returns the system's text for `code`, as FormatMessageA gives it
  static std::string system_text(DWORD code) {
    char text[800];
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, NULL, code, 0, text, sizeof text, NULL);
    return std::string(text, length);
  }

  // Expects the access list of `path` to let in only this process's user,
  // Administrators and SYSTEM (Wine keeps no DACL of its own, but turns
  // ours into a file mode and reads that back).
  static void expect_private(const std::string &path) {
    SCOPED_TRACE(path);
    HANDLE token;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    union {
      TOKEN_USER user;
      BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } owner;
    DWORD got = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, &owner, sizeof owner, &got));
    CloseHandle(token);
    PACL dacl = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    ASSERT_EQ(GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, NULL,
                                    NULL, &dacl, NULL, &descriptor),
              (DWORD)ERROR_SUCCESS);
    ASSERT_NE(dacl, nullptr);
    for (int i = 0; i < dacl->AceCount; i++) {
      ACCESS_ALLOWED_ACE *ace = NULL;
      ASSERT_TRUE(GetAce(dacl, i, (void **)&ace));
      PSID sid = &ace->SidStart;
      EXPECT_TRUE(ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
                  EqualSid(sid, owner.user.User.Sid) || IsWellKnownSid(sid, WinLocalSystemSid) ||
                  IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
          << "ACE " << i << " lets someone else in";
    }
    LocalFree(descriptor);
  }
};

TEST_F(WindowsLayerTest, WinesProcessTokenIsAnAdministrators) {
  EXPECT_EQ(is_admin(), 1);
  EXPECT_EQ(is_admin(), 1) << "asked afresh, the same answer";
}

TEST_F(WindowsLayerTest, ShellFoldersAreGivenWithoutATrailingSeparator) {
  const int folders[] = {CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES, CSIDL_PERSONAL,
                         CSIDL_DESKTOPDIRECTORY};
  for (int csidl : folders) {
    char path[PATH_BUFFER_SIZE];
    ASSERT_EQ(shell_folder_path(csidl, path), 1) << "CSIDL " << csidl;
    size_t length = strlen(path);
    EXPECT_TRUE(length > 3 && path[1] == ':' && path[length - 1] != '\\')
        << "CSIDL " << csidl << ": " << path;
    EXPECT_TRUE(dir_exists(path)) << path;
  }
  char documents[PATH_BUFFER_SIZE];
  shell_folder_path(CSIDL_PERSONAL, documents);
  EXPECT_NE(strstr(documents, "Documents"), nullptr) << documents;
}

TEST_F(WindowsLayerTest, WithNoArduinoTheProposalIsTheDocumentsFolder) {
  char documents[PATH_BUFFER_SIZE];
  ASSERT_EQ(shell_folder_path(CSIDL_PERSONAL, documents), 1);
  normalize_dir(documents);
  payload_set({});
  EXPECT_STREQ(propose_arduino_folder(), documents);
}

TEST_F(WindowsLayerTest, TheDriverPackageGoesToAPrivateFolderThatIsRemoved) {
  char temp[1024];
  DWORD length = GetTempPathA(sizeof temp, temp);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, sizeof temp);
  payload_set({{"cdcacm.inf", file_bytes(package_inf)}, {"cdcacm.cat", "catalog"}});
  ASSERT_EQ(extract_driver_package(), 1) << get_last_error();
  std::string inf = state.driver_inf_paths[0];
  std::string folder = inf.substr(0, inf.rfind('\\') + 1);
  EXPECT_EQ(folder.rfind(std::string(temp) + "pellixkit-driver-", 0), 0u) << inf;
  EXPECT_EQ(file_bytes(inf), file_bytes(package_inf));
  EXPECT_EQ(file_bytes(folder + "cdcacm.cat"), "catalog");

  // Readable, for Windows to copy; nobody can write, rename or delete it.
  HANDLE writer = CreateFileA(inf.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, 0, NULL);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(DeleteFileA(inf.c_str()));

  // Only the user, Administrators and SYSTEM may open the folder.
  expect_private(folder);

  remove_driver_package();
  EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "folder removed";
}

TEST_F(WindowsLayerTest, AWrittenInfIsReadThroughSetupApi) {
  write_file("driver/cdcacm.inf", file_bytes(package_inf));
  char version[INF_VERSION_SIZE];
  ASSERT_GT(read_inf_version(path("driver/cdcacm.inf").c_str(), version), 0);
  EXPECT_NE(find_nocase(version, "$Windows NT$"), nullptr) << version;
  EXPECT_EQ(read_inf_version(path("driver/none.inf").c_str(), version), 0);
}

TEST_F(WindowsLayerTest, InstalledCopiesAreLookedForInTheSystemsInfList) {
  write_file("cdcacm.inf", file_bytes(package_inf));
  DWORD size = 0;
  BOOL listed = SetupGetInfFileListA(NULL, INF_STYLE_WIN4, NULL, 0, &size);
  char *found = find_installed_inf(path("cdcacm.inf").c_str());
  if (!listed || size <= 1) {
    EXPECT_EQ(found, nullptr) << "an empty INF list holds no installed copy";
  } else {
    EXPECT_EQ(found, nullptr) << "the package was never installed: " << found;
  }
  free(found);
  EXPECT_EQ(inbox_serial_driver_present(), 0) << "Wine has no in-box USB serial driver";
}

TEST_F(WindowsLayerTest, ADeviceUpdateCountsWhatTheSystemAnswered) {
  write_file("cdcacm.inf", file_bytes(package_inf));
  std::string inf = path("cdcacm.inf");
  int answered = UpdateDriverForPlugAndPlayDevicesA(NULL, PACKAGE_ID, inf.c_str(), 0, NULL) ? 1 : 0;
  // Wine knows no device that lists the ID, so no device is marked.
  EXPECT_EQ(update_devices_for_inf(inf.c_str()), answered);
  EXPECT_EQ(update_devices_for_inf(path("none.inf").c_str()), 0);
}

TEST_F(WindowsLayerTest, ARefusedCopyQuotesTheSystemsTextOnOneLine) {
  std::string text = system_text(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n') << "the system's texts end in a line break";
  // In the form GetTempPathA gives the package's folder: Wine's copy
  // crashes on a source path without a backslash.
  payload_set({}); // no package of its own: the recorded INF is the one copied
  std::string missing = path("missing.inf");
  for (char &c : missing)
    if (c == '/')
      c = '\\';
  state.driver_inf_paths[state.driver_inf_count++] = strdup(missing.c_str());
  ASSERT_EQ(install_driver_infs(), -1);
  std::string message = get_last_error();
  DWORD code = 0;
  size_t at = message.find("Windows error: ");
  ASSERT_NE(at, std::string::npos) << message;
  ASSERT_EQ(sscanf(message.c_str() + at, "Windows error: %08lX", &code), 1) << message;
  std::string quoted = system_text(code);
  quoted.erase(quoted.find_last_not_of("\r\n") + 1);
  EXPECT_EQ(message, "Driver Installation Failed.\nAn error occurred while installing an INF "
                     "file:\n" +
                         missing + "\nWindows error: " + message.substr(at + 15, 8) + " = \"" +
                         quoted + "\"");
}

TEST_F(WindowsLayerTest, SystemTextsWithInsertsComeBackAsTheyStand) {
  // "%1 is not a valid Win32 application." asks for an argument that the
  // installer never has.
  std::string text = system_error_text(ERROR_BAD_EXE_FORMAT);
  EXPECT_NE(text.find("%1"), std::string::npos) << text;
  EXPECT_EQ(text.find_last_of("\r\n"), std::string::npos) << text;
}

// Run by AnotherSpellingOfTheFolderIsLockedForAnotherProcess as that other
// process: ends with 0 when it gets the lock of PELLIXKIT_TRY_LOCK, 1 when not.
TEST_F(WindowsLayerTest, TriesTheLockForAnotherProcess) {
  const char *root = getenv("PELLIXKIT_TRY_LOCK");
  if (!root)
    GTEST_SKIP() << "run by AnotherSpellingOfTheFolderIsLockedForAnotherProcess";
  EXPECT_EQ(lock_arduino_folder(held(root)), 0);
  unlock_arduino_folder();
}

TEST_F(WindowsLayerTest, AnotherSpellingOfTheFolderIsLockedForAnotherProcess) {
  make_dirs(path("arduino/lib"));
  // Upper case, backslashes and a detour through lib: the same folder.
  std::string other = path("ARDUINO/LIB/../");
  for (char &c : other)
    c = c == '/' ? '\\' : (char)toupper((unsigned char)c);
  auto other_process_locks = [&other]() {
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    std::string command = std::string("\"") + self +
                          "\" --gtest_filter=WindowsLayerTest.TriesTheLockForAnotherProcess";
    SetEnvironmentVariableA("PELLIXKIT_TRY_LOCK", other.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    BOOL started =
        CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process);
    SetEnvironmentVariableA("PELLIXKIT_TRY_LOCK", NULL);
    DWORD status = 2;
    if (started) {
      WaitForSingleObject(process.hProcess, 60000);
      GetExitCodeProcess(process.hProcess, &status);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    return status;
  };
  ASSERT_EQ(lock_arduino_folder(held(path("arduino/"))), 0);
  // A user who may not write the folder cannot open it to hold the lock.
  expect_private(path("arduino/.pellixkit-install.lock"));
  EXPECT_EQ(other_process_locks(), 1u) << "refused while this process holds the folder";
  unlock_arduino_folder();
  EXPECT_EQ(other_process_locks(), 0u) << "free once this process let go";
  EXPECT_EQ(read_file("arduino/.pellixkit-install.lock"), "<missing>") << "removed when let go";
  // One left by a run that died holding it is taken, and removed in turn.
  write_file("arduino/.pellixkit-install.lock", "");
  EXPECT_EQ(other_process_locks(), 0u) << "a leftover lock file is reused";
  EXPECT_EQ(read_file("arduino/.pellixkit-install.lock"), "<missing>");
}

// A lock file that someone else made and holds open, sharing nothing, or a
// folder at its name, is a refusal with a message naming it: never a run
// without the lock. (A file made under an access list that shuts this
// process out is opened all the same by Wine run as root.)
TEST_F(WindowsLayerTest, LockFileMadeFirstBySomeoneElseIsRefused) {
  make_dirs(path("arduino/lib"));
  const std::string root = path("arduino/");
  const std::string lock_file = root + ".pellixkit-install.lock";
  // The message shows the folder as Windows writes it.
  const std::string taken =
      "The install lock of \"" + std::string(shown_path(root.c_str())) + "\" could not be taken: ";
  const struct {
    const char *what;
    bool folder;
    std::string refusal;
  } cases[] = {
      {"a file held open", false,
       taken + "\"" + shown_path(lock_file.c_str()) +
           "\" could not be created or opened (Windows error 32).  Nothing was installed."},
      {"a folder", true,
       taken + "\".pellixkit-install.lock\" is not a plain file of its own.  Nothing was "
               "installed."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE made = INVALID_HANDLE_VALUE;
    if (c.folder) {
      ASSERT_TRUE(CreateDirectoryA(lock_file.c_str(), NULL));
    } else {
      made = CreateFileA(lock_file.c_str(), GENERIC_READ, 0, NULL, CREATE_NEW, 0, NULL);
      ASSERT_NE(made, INVALID_HANDLE_VALUE) << GetLastError();
    }
    EXPECT_EQ(lock_arduino_folder(held(root)), -1);
    EXPECT_EQ(get_last_error(), c.refusal);
    // Let go by its maker: the next run takes the lock.
    if (c.folder)
      EXPECT_TRUE(RemoveDirectoryA(lock_file.c_str()) != 0);
    else
      CloseHandle(made);
    EXPECT_EQ(lock_arduino_folder(held(root)), 0) << get_last_error();
    unlock_arduino_folder();
  }
}

// While a run holds the Arduino folder and the folders it entered below it,
// none of them can be renamed (the way to swap one for a junction); once
// they are let go, each can. Wine lets a folder above the held one be
// renamed (docs/security.md); that is not asked here.
TEST_F(WindowsLayerTest, HeldFoldersCannotBeRenamedUntilLetGo) {
  make_dirs(path("arduino/hardware/pellix/avr"));
  const held_folder *root = held(path("arduino/"));
  ASSERT_NE(root->handle, -1) << get_last_error();
  ASSERT_EQ(enter_folder(SLOT_WRITES, root, "hardware/pellix/", 0), 0) << get_last_error();
  const char *const folders[] = {"arduino", "arduino/hardware", "arduino/hardware/pellix"};
  for (const char *folder : folders) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(MoveFileExA(path(folder).c_str(), (path(folder) + "-moved").c_str(), 0));
  }
  // A folder below that the run does not hold is the user's to rename.
  EXPECT_TRUE(MoveFileExA(path("arduino/hardware/pellix/avr").c_str(),
                          path("arduino/hardware/pellix/avr-moved").c_str(), 0));
  release_held();
  for (const char *folder : folders) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(MoveFileExA(path(folder).c_str(), (path(folder) + "-moved").c_str(), 0))
        << GetLastError();
    EXPECT_TRUE(MoveFileExA((path(folder) + "-moved").c_str(), path(folder).c_str(), 0));
  }
}

// A close that fails on the pool is told by the next wait, once, with its
// entry and the system's reason.
TEST_F(WindowsLayerTest, AFailedCloseIsToldByTheNextWaitWithItsEntry) {
  HANDLE no_handle = (HANDLE)(intptr_t)0x7ffffff0;
  ASSERT_EQ(close_written_file((intptr_t)no_handle, 7, "lib/gone.h"), 0);
  int failed = -1;
  EXPECT_EQ(wait_for_closes(&failed), -1);
  EXPECT_EQ(failed, 7);
  std::string told = get_last_error();
  EXPECT_EQ(told.rfind("Error closing file \"lib/gone.h\". ", 0), 0u) << told;
  EXPECT_GT(told.size(), strlen("Error closing file \"lib/gone.h\". ")) << "no reason: " << told;
  EXPECT_EQ(close_failed(), 0);
  EXPECT_EQ(wait_for_closes(&failed), 0);
}

// The check before the first write looks only at the names a folder
// holds: a file named in other capitals is one of them, as Windows opens it.
TEST_F(WindowsLayerTest, AFolderListingHoldsANameInOtherCapitals) {
  make_dirs(path("arduino/lib"));
  write_file("arduino/lib/Keywords.TXT", "old");
  const held_folder *root = held(path("arduino/"));
  ASSERT_EQ(enter_folder(SLOT_WRITES, root, "lib/", 0), 0) << get_last_error();
  std::set<std::string> names;
  ASSERT_EQ(
      list_entered_folder(
          SLOT_WRITES,
          [](const char *folded, void *set) { ((std::set<std::string> *)set)->insert(folded); },
          &names),
      0);
  const struct {
    const char *name;
    bool held;
  } cases[] = {{"keywords.txt", true}, {"KEYWORDS.TXT", true}, {"keywords.tx", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    char folded[PATH_BUFFER_SIZE];
    ASSERT_EQ(fold_name(c.name, folded), 0);
    EXPECT_EQ(names.count(folded) > 0, c.held);
  }
}
