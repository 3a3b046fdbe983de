// The driver page driven through its callbacks and timers: every state it
// settles in, as administrator and as an unprivileged user.

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include "app/layout.h"
#include "app/navigation.h"
#include "app/pages.h"
#include "core/installer_state.h"
#include "driver/driver_package.h"
#include "driver/driver_page.h"
#include "tests/support/simulated_windows_fixture.h"

// Last: X11's macros (None, ...) clash with the test framework's names.
#include <FL/x.H>

// Compares the whole visible state of the driver page with expected states, as text with one field
// per line, so that a failure shows which field differs. format_view prints an expected PageView
// and current_view prints the live widgets in the same layout. build_pages makes a small wizard
// and puts its widgets into the shared state, where the page's callbacks find them. Entering the
// page shows the checking state first, and the check_driver_page timer then moves it to a settled
// one. Administrator tests need root, while the others run in an unprivileged child that reports
// through a file.
static const char waiting_text[] = "Checking if the USB Serial driver is already installed.";
static const char offer_admin_text[] =
    "The USB Serial driver needs to be installed.\n\nJust click \"Next\" to install it.\n";
static const char offer_no_rights_text[] =
    "The USB Serial driver needs to be installed.\n\nYou must run this installer with "
    "Administrator access.  On Windows 7 or Vista, right click on this program and choose \"Run "
    "as administrator\".  On XP, right click and \"Run as...\" and select Administrator.";

// What the page shows, one field per line; hidden buttons only say so.
struct PageView {
  // The strings must be spelled exactly as current_view builds them, for example "active,on_next"
  // or "shown,inactive", because the two texts are compared as a whole.
  const char *page;
  std::string text;
  // FLTK alignment bits: 149 is wrap 128 + inside 16 + left 4 + top 1, for long messages. 144
  // lacks left and top, which centres the short ones.
  int align;
  const char *back_cancel;
  const char *next;
  const char *skip;
  const char *update;
};

static std::string format_view(const PageView &view) {
  return std::string("page=") + view.page + "\ntext=" + view.text +
         "\nalign=" + std::to_string(view.align) + "\nback,cancel=" + view.back_cancel +
         "\nnext=" + view.next + "\nskip=" + view.skip + "\nupdate=" + view.update + "\n";
}

// The states the page settles in.
static const PageView checking = {"driver",   waiting_text, 149,     "inactive,inactive",
                                  "inactive", "hidden",     "hidden"};
// "focused" is part of this state: the page itself has to move the focus to "Next".
static const PageView offer_admin = {
    "driver",       offer_admin_text, 149, "active,active", "active,on_install_driver,focused",
    "shown,active", "hidden"};
static const PageView offer_no_rights = {"driver",   offer_no_rights_text, 149,     "active,active",
                                         "inactive", "shown,active",       "hidden"};
static const PageView installed_admin = {"driver",
                                         "USB Serial driver is installed.",
                                         144,
                                         "active,active",
                                         "active,on_next",
                                         "hidden",
                                         "shown,active"};
// Differs from installed_admin in its text and in the update button, which is shown but cannot be
// clicked.
static const PageView inbox = {"driver",
                               "Windows 10 USB Serial driver found.",
                               144,
                               "active,active",
                               "active,on_next",
                               "hidden",
                               "shown,inactive"};

// The install-failed state: the message, "Next" tries again.
static PageView install_failed(const std::string &message) {
  // "focused" is not expected here, so tests clear the focus before the click that fails.
  // Otherwise next_view would add it, left over from the offer.
  return {"driver",       message, 149, "active,active", "active,on_install_driver",
          "shown,active", "hidden"};
}

static std::string activity(Fl_Widget *widget) {
  return widget->active() ? "active" : "inactive";
}

static std::string button_view(Fl_Button *button) {
  return button->visible() ? "shown," + activity(button) : "hidden";
}

// Names the action behind "Next" by comparing callback pointers, since the label alone does not
// tell whether a click installs or moves on. An inactive button is reported without its callback.
static std::string next_view() {
  Fl_Button *next = state.driver_next_button;
  std::string view = activity(next);
  if (!next->active())
    return view;
  if (next->callback() == on_next)
    return view + ",on_next";
  if (next->callback() != on_install_driver)
    return view + ",other";
  // The offer must give "Next" the focus, so Enter and Space install.
  return view + ",on_install_driver" + (Fl::focus() == next ? ",focused" : "");
}

static std::string current_view() {
  // A page that is neither the welcome nor the folder page is reported as "driver". The driver
  // page's widgets are read whichever page is on top, so a view taken on the folder page still
  // shows what the last click did to them.
  Fl_Widget *page = state.wizard->value();
  const char *name = page == state.welcome_page  ? "welcome"
                     : page == state.folder_page ? "folder"
                                                 : "driver";
  std::string text = state.driver_status_box->label();
  // The waiting label goes on with a second paragraph. It is cut to its common start so that
  // expected views need not repeat it.
  if (text.rfind(waiting_text, 0) == 0)
    text = waiting_text;
  return "page=" + std::string(name) + "\ntext=" + text +
         "\nalign=" + std::to_string(state.driver_status_box->align()) +
         "\nback,cancel=" + activity(state.driver_back_button) + "," +
         activity(state.driver_cancel_button) + "\nnext=" + next_view() +
         "\nskip=" + button_view(state.driver_skip_button) +
         "\nupdate=" + button_view(state.driver_update_button) + "\n";
}

// A forked child must not talk over a display connection that an earlier
// test of this process opened; it forgets it (without closing it) and opens
// its own when it needs one.
static void leave_parent_display() {
  if (!fl_display)
    return;
  // The descriptor is taken from fl_display, so this has to come before the pointer is cleared.
  // Without it the child's event loop would keep watching the parent's connection.
  Fl::remove_fd(ConnectionNumber(fl_display));
  fl_display = nullptr;
}

class DriverPageTest : public SimulatedWindowsTest {
protected:
  void SetUp() override {
    SimulatedWindowsTest::SetUp();
    set_package_payload();
    build_pages();
  }

  void TearDown() override {
    // The timer goes first: if it fired later, it would work on widgets that are already deleted.
    // Deleting the window also deletes the pages and buttons inside it.
    Fl::remove_timeout(check_driver_page);
    delete window_;
    SimulatedWindowsTest::TearDown();
  }

  // The wizard with the driver page as the wizard builds it (waiting text,
  // bottom buttons inactive, the others hidden) between two empty pages
  // that stand for the welcome and folder pages.
  void build_pages() {
    window_ = new Fl_Window(WINDOW_RECT.w, WINDOW_RECT.h, "Pellixkit 1.27 Installer");
    state.main_window = window_;
    state.wizard = new Fl_Wizard(LAYOUT_XYWH(WINDOW_RECT));
    state.welcome_page = new Fl_Group(LAYOUT_XYWH(WINDOW_RECT));
    state.welcome_page->end();
    build_driver_page();
    state.folder_page = new Fl_Group(LAYOUT_XYWH(WINDOW_RECT));
    state.folder_page->end();
    state.wizard->end();
    window_->end();
    state.wizard->value(state.welcome_page);
  }

  // Shows the window, so the page is drawn as it changes, when the tests
  // run as root (an administrator here).
  // @returns false if they do not
  bool show_as_administrator() {
    if (geteuid() != 0)
      return false;
    window_->show();
    return true;
  }

  // Lets the pending driver page timer run; never waits long.
  static void run_timers() {
    // Stops as soon as the timer is no longer pending. The limit of 200 rounds of at most 0.05
    // seconds keeps a timer that is set again and again from hanging the test beyond about 10
    // seconds.
    for (int i = 0; i < 200 && Fl::has_timeout(check_driver_page); i++)
      Fl::wait(0.05);
  }

  // "Next" on the welcome page, then the page logic's timer.
  static std::string enter_from_welcome() {
    // With no focus beforehand, a later "focused" proves that the page set it during this entry.
    Fl::focus(nullptr);
    state.wizard->value(state.welcome_page);
    on_next(nullptr, nullptr);
    run_timers();
    return current_view();
  }

  // "Back" on the folder page, then the page logic's timer.
  static std::string enter_from_folder() {
    Fl::focus(nullptr);
    // "Back" leads to the driver page just from the folder page, so a test has to have installed,
    // skipped or gone on before it calls this.
    EXPECT_EQ(state.wizard->value(), state.folder_page);
    on_back(nullptr, nullptr);
    run_timers();
    return current_view();
  }

  static std::string click(Fl_Button *button) {
    EXPECT_TRUE(button->active() && button->visible()) << button->label();
    // do_callback runs even for an inactive or hidden button, which is why the line above first
    // checks that a user could click it. The callback has finished when the view is taken.
    button->do_callback();
    return current_view();
  }

  // @returns the names in the process's temporary folders below tmp/ (a
  // package folder left there shows by its name)
  std::string temporary_files() const {
    std::string names;
    DIR *top = opendir(path("tmp").c_str());
    for (struct dirent *entry; top && (entry = readdir(top));) {
      if (entry->d_name[0] == '.')
        continue;
      // Looks one level further down, at tmp/<folder>/<name>. opendir gives null for a plain file,
      // which is then passed over.
      DIR *inner = opendir(path("tmp/" + std::string(entry->d_name)).c_str());
      for (struct dirent *file; inner && (file = readdir(inner));)
        if (file->d_name[0] != '.')
          names += std::string(file->d_name) + " ";
      if (inner)
        closedir(inner);
    }
    if (top)
      closedir(top);
    return names;
  }

  // The fixture owns the window and deletes it in TearDown; state.main_window points to the same
  // object.
  Fl_Window *window_ = nullptr;
};

TEST_F(DriverPageTest, InboxDriverNeedsNoPackage) {
  if (!show_as_administrator())
    GTEST_SKIP() << "needs root";
  write_system_inf("usbser.inf",
                   "[UsbSerial_Service_Install]\nServiceBinary=%12%\\usbser.sys\n"
                   "[UsbSerial_AddReg]\nHKR,,NTMPDriver,,usbser.sys\n"
                   "HKR,,EnumPropPages32,,\"MsPorts.dll,SerialPortPropPageProvider\"\n");
  // Called directly and not through enter_from_welcome, which would run the timer and miss the
  // checking state.
  on_next(nullptr, nullptr);
  EXPECT_EQ(current_view(), format_view(checking)) << "before the timer";
  run_timers();
  EXPECT_EQ(current_view(), format_view(inbox));
  EXPECT_EQ(temporary_files(), "");
  // A count of 0 shows that the package was not even extracted for this detection.
  EXPECT_EQ(state.driver_inf_count, 0);
}

TEST_F(DriverPageTest, AdministratorInstallsThenSeesTheInstalledState) {
  if (!show_as_administrator())
    GTEST_SKIP() << "needs root";
  write_devices("USB\\VID_16C0\\1\tabsent\t0x1\tUSB\\VID_16C0\t" PACKAGE_ID "\n");
  EXPECT_EQ(enter_from_welcome(), format_view(offer_admin));
  EXPECT_EQ(temporary_files(), "") << "the package is written only when the user asks";

  click(state.driver_next_button);
  EXPECT_EQ(state.wizard->value(), state.folder_page);
  EXPECT_EQ(state.driver_installed, 1);
  EXPECT_EQ(read_file("windows/inf/oem0.inf"), package_inf());
  EXPECT_EQ(temporary_files(), "") << "the package is removed after the install";
  // The device started with 0x1, and the reinstall mark 0x20 makes it 0x21. The simulated list is
  // written back with eight digits, so the search uses that form.
  EXPECT_NE(read_file("windows/devices.txt").find("\tabsent\t0x00000021\t"), std::string::npos)
      << "absent device marked for reinstallation";

  EXPECT_EQ(enter_from_folder(), format_view(installed_admin));
  PageView updated = installed_admin;
  // The device already carries the mark from the install. It matches again and still counts as 1.
  updated.text = "USB Serial driver is installed.\n\n1 devices updated";
  EXPECT_EQ(click(state.driver_update_button), format_view(updated));
  // Goes on to the folder page, where enter_from_folder has to start.
  click(state.driver_next_button);
  EXPECT_EQ(enter_from_folder(), format_view(installed_admin)) << "next entry restores the text";
}

TEST_F(DriverPageTest, FailedInstallShowsTheMessageAndNextTriesAgain) {
  if (!show_as_administrator())
    GTEST_SKIP() << "needs root";
  refuse_copies("5");
  EXPECT_EQ(enter_from_welcome(), format_view(offer_admin));
  Fl::focus(nullptr);
  // The install removes its package before the callback returns, so the path in the message is
  // compared with driver_inf_written_path, which still knows it afterwards.
  std::string shown = click(state.driver_next_button);
  // The path of the package the install wrote for this click.
  std::string message = "Driver Installation Failed.\nAn error occurred while installing an INF "
                        "file:\n" +
                        std::string(driver_inf_written_path(0)) +
                        "\nWindows error: 00000005 = \"Access is denied.\"";
  EXPECT_EQ(shown, format_view(install_failed(message)));
  EXPECT_EQ(temporary_files(), "") << "the package is removed after a failure too";

  // Lifts the refusal, so the second click on the same button can succeed without entering the
  // page again.
  remove(path("windows/refuse_copy").c_str());
  click(state.driver_next_button);
  EXPECT_EQ(state.wizard->value(), state.folder_page);
  EXPECT_EQ(read_file("windows/inf/oem0.inf"), package_inf());
}

TEST_F(DriverPageTest, A32BitInstallerOn64BitWindowsAsksForThe64BitOneAndCanSkip) {
  if (!show_as_administrator())
    GTEST_SKIP() << "needs root";
  write_devices("USB\\VID_16C0\\1\tpresent\t0x0\t" PACKAGE_ID "\t\n");
  // The copy of the INF works and the update of the present device fails with this code. The page
  // turns it into advice about the 64-bit installer instead of showing the number.
  refuse_updates("0xE0000235");
  EXPECT_EQ(enter_from_welcome(), format_view(offer_admin));
  Fl::focus(nullptr);
  EXPECT_EQ(click(state.driver_next_button),
            format_view(install_failed(
                "Driver Installation Failed.\nThis 32-bit installer cannot install the driver on "
                "64-bit Windows.  Please run the 64-bit installer (the one in the \"x64\" folder) "
                "to install the driver, or click \"Skip Driver Install\" to go on without it.")));
  EXPECT_EQ(read_file("windows/inf/oem0.inf"), package_inf()) << "the INF copy itself is allowed";

  click(state.driver_skip_button);
  EXPECT_EQ(state.wizard->value(), state.folder_page);
  // Skipping leaves driver_installed at 0 even though the INF has reached the store.
  EXPECT_EQ(state.driver_installed, 0);
}

TEST_F(DriverPageTest, WithoutWindowsServicesTheUserCanStillSkip) {
  if (!show_as_administrator())
    GTEST_SKIP() << "needs root";
  // Removed before the page is entered, so detection has to cope without the services too and ends
  // in the normal offer.
  unsetenv("PELLIXKIT_SIMULATED_WINDOWS");
  EXPECT_EQ(enter_from_welcome(), format_view(offer_admin));
  Fl::focus(nullptr);
  std::string shown = click(state.driver_next_button);
  std::string message = "Driver Installation Failed.\nAn error occurred while installing an INF "
                        "file:\n" +
                        std::string(driver_inf_written_path(0)) +
                        "\nWindows error: 00000078 = \"This function is not supported on this "
                        "system.\"";
  EXPECT_EQ(shown, format_view(install_failed(message)));
  click(state.driver_skip_button);
  EXPECT_EQ(state.wizard->value(), state.folder_page);
  // The failed install left on_install_driver on "Next". Skipping has to put on_next back, or the
  // button would install again on a later click.
  EXPECT_EQ(state.driver_next_button->callback(), on_next);
  EXPECT_EQ(state.driver_installed, 0);
}

TEST_F(DriverPageTest, PackageInstalledEarlierShowsTheInstalledState) {
  if (!show_as_administrator())
    GTEST_SKIP() << "needs root";
  // The name differs from the package's INF but the content is the same, and that is enough to be
  // recognised as installed.
  write_system_inf("oem5.inf", package_inf());
  EXPECT_EQ(enter_from_welcome(), format_view(installed_admin));
  PageView updated = installed_admin;
  updated.text = "USB Serial driver is installed.\n\n0 devices updated";
  EXPECT_EQ(click(state.driver_update_button), format_view(updated)) << "no device matches";
}

// The package of the detection is gone when the user clicks "Update
// Driver", and its folder's name was visible in the temporary folder: the
// update writes a fresh one or stops, never reading the old paths.
TEST_F(DriverPageTest, UpdateThatCannotWriteThePackageStopsWithItsMessage) {
  if (!show_as_administrator())
    GTEST_SKIP() << "needs root";
  write_system_inf("oem5.inf", package_inf());
  write_devices("USB\\VID_16C0\\1\tabsent\t0x1\tUSB\\VID_16C0\t" PACKAGE_ID "\n");
  EXPECT_EQ(enter_from_welcome(), format_view(installed_admin));
  // Makes sure the loop below has something to check; with a count of 0 it would pass without
  // testing a path.
  ASSERT_GT(state.driver_inf_count, 0);
  for (int i = 0; i < state.driver_inf_count; i++)
    EXPECT_EQ(state.driver_inf_paths[i], nullptr) << "the removed package's paths are forgotten";
  // No temporary folder is left for a fresh package.
  remove_tree(path("tmp"));
  write_file("not-a-folder", "");
  setenv("TMPDIR", path("not-a-folder").c_str(), 1);
  // A failed update changes the text alone: the buttons stay as in the installed state, so the
  // user can still go on with "Next".
  PageView refused = installed_admin;
  refused.text = "Driver Update Failed.\nNo temporary folder is available for the driver package.";
  EXPECT_EQ(click(state.driver_update_button), format_view(refused));
  // The device starts at 0x1, so 0x00000021 would appear in the list if it had been marked.
  EXPECT_EQ(read_file("windows/devices.txt").find("0x00000021"), std::string::npos)
      << "no device was updated";
}

TEST_F(DriverPageTest, UnwrittenPackageIsOfferedNotReportedInstalled) {
  if (!show_as_administrator())
    GTEST_SKIP() << "needs root";
  write_file("not-a-folder", "");
  // Set before the page is entered, so detection itself has no package to compare with. Having no
  // INF recorded must lead to the offer and not count as every INF being installed.
  setenv("TMPDIR", path("not-a-folder").c_str(), 1);
  EXPECT_EQ(enter_from_welcome(), format_view(offer_admin));
  Fl::focus(nullptr);
  EXPECT_EQ(click(state.driver_next_button),
            format_view(install_failed("Driver Installation Failed.\nNo temporary folder is "
                                       "available for the driver package.")));
}

TEST_F(DriverPageTest, WithoutAdministratorRightsOnlySkipOrBack) {
  // The child runs as "nobody"; it writes what it saw for the parent to check.
  give_to_nobody(dir());
  int status = run_unprivileged([this] {
    // Has to come before the first use of FLTK in the child, because the connection is shared with
    // the parent process.
    leave_parent_display();
    std::string seen = enter_from_welcome();
    seen += click(state.driver_skip_button);
    seen += std::string("callback=") +
            (state.driver_next_button->callback() == on_next ? "on_next" : "other") + "\n";
    // A copy appears now; only a second detection could see it.
    write_system_inf("oem0.inf", package_inf());
    seen += enter_from_folder();
    // Expectations that fail in the child do not reach the parent's test result, so the views are
    // saved as text and compared there.
    write_file("seen.txt", seen);
    return 0;
  });
  ASSERT_EQ(status, 0);
  // After a skip the driver page's text and other buttons stay as offered. What changes is the
  // page on top and "Next", which is active again with on_next.
  PageView skipped = offer_no_rights;
  skipped.page = "folder";
  skipped.next = "active,on_next";
  // Three views are expected in a row: the first entry, the skip with its callback line, and the
  // second entry, which shows the offer again despite the new oem0.inf.
  EXPECT_EQ(read_file("seen.txt"), format_view(offer_no_rights) + format_view(skipped) +
                                       "callback=on_next\n" + format_view(offer_no_rights));
}

TEST_F(DriverPageTest, InstalledStateWithoutAdministratorRightsCannotUpdate) {
  write_system_inf("oem5.inf", package_inf());
  give_to_nobody(dir());
  int status = run_unprivileged([this] {
    leave_parent_display();
    write_file("seen.txt", enter_from_welcome());
    return 0;
  });
  ASSERT_EQ(status, 0);
  PageView installed = installed_admin;
  // Without administrator rights the installed state differs in this field alone: "Update Driver"
  // is visible but cannot be clicked, and "Next" still goes on.
  installed.update = "shown,inactive";
  EXPECT_EQ(read_file("seen.txt"), format_view(installed));
}
