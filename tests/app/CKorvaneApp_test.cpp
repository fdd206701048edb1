// Start-up, settings and the rebuild of the interface after a language switch.
#include <map>

#include <QFile>
#include <QSettings>

#include "AppFixture.h"
#include "link/IniFile.h"
#include "app/AppContext.h"
#include "app/AppMessages.h"
#include "core/model/ChipDescription.h"
#include "core/text/TextFormat.h"

namespace korvane {
namespace {

using test::AppFixture;

// Stored and Store open the settings file afresh on each call in INI format, so a read sees what
// the application wrote, and a write placed before a Run is what that start reads; keys have the
// form "section/Value", the layout checked as [Port] and Value= further down.
class KorvaneAppTest : public AppFixture {
 protected:
  QVariant Stored(const char* section) {
    QSettings s(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    // A key that was never written comes back as an invalid QVariant, which is how the tests below
    // tell that nothing was stored.
    return s.value(QString(section) + "/Value");
  }
  void Store(const char* section, const QVariant& v) {
    QSettings s(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
    // The QSettings object writes its change out when it is destroyed at the end of this method,
    // so the value is on disk before the next Run opens the file.
    s.setValue(QString(section) + "/Value", v);
  }
};

TEST_F(KorvaneAppTest, FirstStartWritesTheBackgroundColourAndStoresNoLanguage) {
  // One pass that does nothing is enough for start-up to write its defaults, and a normal close
  // gives status 0.
  EXPECT_EQ(Run({[&](CDuiHandlerMain&, CDuiDialog&) {}}), 0);
  EXPECT_EQ(Stored("BkColor").toInt(), 0x843400);
  // Only the user's choice is stored; until then each start follows the locale.
  EXPECT_FALSE(Stored("DuiLanguage").isValid());
}

// With no stored choice the interface speaks the locale's language: the
// first of LC_ALL, LC_MESSAGES and LANG that is set decides.
TEST_F(KorvaneAppTest, FirstStartFollowsTheLocale) {
  // Each case gives the environment variables set for the run and the language id the interface
  // must pick from them.
  struct Case {
    std::map<std::string, std::string> environment;
    int language;
  };
  // The single-variable cases show that only Chinese locale names select Chinese, with "zh" alone
  // enough, and that de_DE, C, POSIX and an empty or absent LANG fall to English; the later cases
  // layer LC_MESSAGES and LC_ALL over LANG, e.g. LANG zh_CN with LC_MESSAGES en_GB gives English
  // because LC_MESSAGES is consulted before LANG.
  const Case cases[] = {
      {{{"LANG", "en_US.UTF-8"}}, kLangEnglish},
      {{{"LANG", "zh_CN.UTF-8"}}, kLangChinese},
      {{{"LANG", "zh_TW.UTF-8"}}, kLangChinese},
      {{{"LANG", "zh"}}, kLangChinese},
      {{{"LANG", "de_DE.UTF-8"}}, kLangEnglish},
      {{{"LANG", "C"}}, kLangEnglish},
      {{{"LANG", "POSIX"}}, kLangEnglish},
      {{{"LANG", "C.UTF-8"}}, kLangEnglish},
      {{}, kLangEnglish},
      {{{"LANG", ""}}, kLangEnglish},
      {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, kLangEnglish},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, kLangChinese},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LC_ALL", "zh_CN.GB18030"}}, kLangChinese},
      {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LC_ALL", "C"}}, kLangEnglish},
      {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", ""}}, kLangChinese},  // an empty LC_ALL is unset
  };
  for (const Case& c : cases) {
    std::string described;
    // Builds a label such as "LANG=zh_CN.UTF-8 " so that a failure names the environment that
    // caused it.
    for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
    SCOPED_TRACE(described);
    // The fixture keeps locale and passes across runs, so both are set afresh for every case.
    locale = c.environment;
    passes = 0;
    int languageSeen = 0;
    std::string title;
    Run({[&](CDuiHandlerMain& main, CDuiDialog&) {
      languageSeen = main.Context().dui->LanguageId();
      title = main.Context().dui->LookupText("UI_MENU_LANGUAGE");
    }});
    EXPECT_EQ(languageSeen, c.language);
    // Comparing a looked-up text, not only the id, checks that the matching string table was
    // loaded.
    EXPECT_EQ(title, LanguageTable::ForLanguageId(c.language).LookupText("UI_MENU_LANGUAGE"));
    // A language taken from the locale is never written, so a later change of locale still takes
    // effect.
    EXPECT_FALSE(Stored("DuiLanguage").isValid());
  }
}

// Once the user has chosen, the choice holds whatever the locale says.
TEST_F(KorvaneAppTest, AStoredChoiceWinsOverTheLocale) {
  // Six combinations: every stored language against every locale, with LC_ALL set as well so that
  // even the strongest locale variable disagrees with the stored choice.
  for (const int stored : {kLangEnglish, kLangChinese}) {
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8", "C"}) {
      SCOPED_TRACE(std::string(lang) + " with " + std::to_string(stored) + " stored");
      // Each iteration overwrites the stored value, so nothing carries over from the previous
      // combination.
      Store("DuiLanguage", stored);
      locale = {{"LANG", lang}, {"LC_ALL", lang}};
      passes = 0;
      int languageSeen = 0;
      Run({[&](CDuiHandlerMain& main, CDuiDialog&) { languageSeen = main.Context().dui->LanguageId(); }});
      EXPECT_EQ(languageSeen, stored);
    }
  }
}

// The menu names each language in itself, whichever language it is shown
// in; the running language is ticked until the user chooses one.
TEST_F(KorvaneAppTest, TheLanguageMenuNamesEachLanguageInItself) {
  for (const char* lang : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(lang);
    locale = {{"LANG", lang}};
    passes = 0;
    Run({[&](CDuiHandlerMain& main, CDuiDialog& d) {
      EXPECT_EQ(d.FindControl("item_english")->GetText(), "English");
      EXPECT_EQ(d.FindControl("item_chinese")->GetText(), "\xE4\xB8\xAD\xE6\x96\x87");  // 中文
      // With nothing stored, the tick must follow the language actually running.
      const bool chinese = main.Context().app.language == kLangChinese;
      EXPECT_EQ(d.FindControl("item_chinese")->GetCheck(), chinese);
      EXPECT_EQ(d.FindControl("item_english")->GetCheck(), !chinese);
    }});
  }
}

// The question comes in the language being left: the user reads it in the
// language they have been using.
TEST_F(KorvaneAppTest, TheSwitchIsConfirmedInTheLanguageBeingLeft) {
  // Each case gives the locale to start in, the menu entry for the other language, and the
  // language id being left.
  struct Case {
    const char* lang;
    const char* entry;
    int leaving;
  };
  // The first case starts in English and picks Chinese, the second the reverse, so each
  // confirmation appears in a different table.
  for (const Case& c : {Case{"en_US.UTF-8", "item_chinese", kLangEnglish}, Case{"zh_CN.UTF-8", "item_english", kLangChinese}}) {
    SCOPED_TRACE(c.lang);
    locale = {{"LANG", c.lang}};
    boxes.clear();
    passes = 0;
    // Answering No keeps the run to a single pass, so the only box is the question.
    answer = [](const std::string&) { return IDNO; };
    Run({[&](CDuiHandlerMain&, CDuiDialog& d) {
      d.FindControl(c.entry)->Action()->trigger();
      // Pumping lets the queued handling of the menu action run and show its box inside this pass.
      test::Pump();
    }});
    ASSERT_EQ(boxes.size(), 1u);
    const LanguageTable left = LanguageTable::ForLanguageId(c.leaving);
    EXPECT_EQ(boxes[0].text, left.LookupText("ChangeLanguageNotify"));
    EXPECT_EQ(boxes[0].title, left.LookupText("MessageBoxTitle"));
    // A No still stores the chosen language, as the test below shows, so it is removed here;
    // otherwise the next case would start in the stored language instead of its locale.
    QSettings(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat).remove("DuiLanguage");
  }
}

TEST_F(KorvaneAppTest, AStoredColourIsKeptAndAStoredLanguageIsUsed) {
  Store("BkColor", 0x123456);
  Store("DuiLanguage", kLangEnglish);
  int languageSeen = 0;
  std::string boxText = "unset";
  Run({[&](CDuiHandlerMain& main, CDuiDialog&) {
    languageSeen = main.Context().dui->LanguageId();
    boxText = main.Context().dui->LookupText("MessageBoxTitle");
  }});
  EXPECT_EQ(languageSeen, kLangEnglish);
  EXPECT_EQ(boxText, LanguageTable::ForLanguageId(kLangEnglish).LookupText("MessageBoxTitle"));
  EXPECT_EQ(Stored("BkColor").toInt(), 0x123456);
}

TEST_F(KorvaneAppTest, AMissingSkinArchiveEndsWithStatusOne) {
  AppOptions o = Options();
  o.archivePath = logDir.filePath("missing/Korvane.ui").toStdString();
  ::testing::internal::CaptureStderr();
  // The skin archive cannot be opened, so Run ends with status 1 before any pass; the error text
  // must name the path that failed.
  EXPECT_EQ(Run({}, o), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("missing/Korvane.ui"), std::string::npos) << err;
  EXPECT_EQ(passes, 0u);
}

// With the fixture's default locale the interface starts in Chinese, as the first check in the
// pass shows, so choosing English is a real switch.
TEST_F(KorvaneAppTest, NoToTheLanguageQuestionStoresTheLanguageAndKeepsTheInterface) {
  answer = [](const std::string&) { return IDNO; };
  int passLanguage = 0;
  bool englishTicked = false;
  Run({[&](CDuiHandlerMain& main, CDuiDialog& d) {
    EXPECT_TRUE(d.FindControl("item_chinese")->GetCheck());
    d.FindControl("item_english")->Action()->trigger();
    englishTicked = d.FindControl("item_english")->GetCheck();
    test::Pump();
    EXPECT_FALSE(d.Finished());
    passLanguage = main.Context().app.language;
  }});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Text("ChangeLanguageNotify"));
  EXPECT_TRUE(englishTicked);  // the entry shows the language of the next start
  EXPECT_EQ(boxes[0].buttons, 4);  // Yes and No
  EXPECT_EQ(passes, 1u);
  // After the No, the running interface keeps Chinese for the rest of the pass.
  EXPECT_EQ(passLanguage, kLangChinese);
  // The choice is still written, so it takes effect at the next start.
  EXPECT_EQ(Stored("DuiLanguage").toInt(), kLangEnglish);
}

// The tick shows the language stored for the next start, never one the
// user chose without a switch: choosing the running language again, after a
// switch answered No, stores nothing, so the tick stays where it was.
TEST_F(KorvaneAppTest, TheLanguageTickShowsTheStoredLanguage) {
  // English is chosen first, which asks and is answered No; Chinese, the running language, is
  // chosen next.
  answer = [](const std::string&) { return IDNO; };
  std::vector<std::pair<bool, bool>> ticks;  // (Chinese, English) after each choice
  Run({[&](CDuiHandlerMain&, CDuiDialog& d) {
    auto tick = [&] { ticks.push_back({d.FindControl("item_chinese")->GetCheck(), d.FindControl("item_english")->GetCheck()}); };
    d.FindControl("item_english")->Action()->trigger();
    test::Pump();
    tick();
    d.FindControl("item_chinese")->Action()->trigger();
    test::Pump();
    tick();
  }});
  EXPECT_EQ(boxes.size(), 1u) << "the running language asks nothing";
  EXPECT_EQ(Stored("DuiLanguage").toInt(), kLangEnglish);
  // Both snapshots show English ticked: the second choice neither asked nor stored anything.
  EXPECT_EQ(ticks, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}}));
}

// Yes ends the first dialog and Run builds a second pass with a new handler; that pass runs in
// English with no project loaded and with the restart flag cleared.
TEST_F(KorvaneAppTest, YesRebuildsTheWholeInterfaceInTheNewLanguage) {
  answer = [](const std::string&) { return IDYES; };
  CDuiHandlerMain* firstHandler = nullptr;
  int secondLanguage = 0;
  bool secondEmpty = false;
  Run({[&](CDuiHandlerMain& main, CDuiDialog& d) {
         firstHandler = &main;
         Click(main, "item_english");
         // The rebuild only happens once this dialog has finished, so the pass waits for that.
         test::PumpUntil([&] { return d.Finished(); });
       },
       [&](CDuiHandlerMain& main, CDuiDialog&) {
         secondLanguage = main.Context().dui->LanguageId();
         secondEmpty = !main.Description().loaded && main.Description().root == nullptr;
         EXPECT_EQ(main.Context().app.restart, 0);
       }});
  EXPECT_EQ(passes, 2u);
  EXPECT_NE(firstHandler, nullptr);
  EXPECT_EQ(secondLanguage, kLangEnglish);
  EXPECT_TRUE(secondEmpty);
  EXPECT_EQ(Stored("DuiLanguage").toInt(), kLangEnglish);
}

TEST_F(KorvaneAppTest, ACancelledSavePromptKeepsTheWindowAndALaterCloseEndsTheProgram) {
  // Only the save prompt is cancelled; the language question gets Yes, so the switch stops at the
  // save step.
  answer = [this](const std::string& text) { return text == Text("SaveNotify") ? IDCANCEL : IDYES; };
  Run({[&](CDuiHandlerMain& main, CDuiDialog& d) {
    ASSERT_TRUE(main.Description().NewDescription("KV5210", "ADP_65W", main.ConfigTree()));
    main.Description().modified = 1;
    Click(main, "item_english");
    test::Pump();
    EXPECT_FALSE(d.Finished());
    EXPECT_EQ(main.Context().app.restart, 0);
    EXPECT_EQ(main.Context().app.language, kLangChinese);
    // Clearing the flag stops the close at the end of this pass from asking to save again.
    main.Description().modified = 0;  // then the user closes the window
  }});
  EXPECT_EQ(passes, 1u);
  // Two boxes: the language question first, then the save prompt.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, Text("SaveNotify"));
  // The choice was stored at the Yes even though the cancelled save prompt stopped the rebuild.
  EXPECT_EQ(Stored("DuiLanguage").toInt(), kLangEnglish);
}

TEST_F(KorvaneAppTest, YesThenNoToTheSavePromptRebuildsWithNoProjectLoaded) {
  // Yes to the language question and No to saving discards the project, so the rebuilt pass starts
  // with an empty configuration tree.
  answer = [this](const std::string& text) { return text == Text("SaveNotify") ? IDNO : IDYES; };
  bool secondEmpty = false;
  Run({[&](CDuiHandlerMain& main, CDuiDialog& d) {
         ASSERT_TRUE(main.Description().NewDescription("KV5210", "ADP_65W", main.ConfigTree()));
         main.Description().modified = 1;
         Click(main, "item_english");
         test::PumpUntil([&] { return d.Finished(); });
       },
       [&](CDuiHandlerMain& main, CDuiDialog&) {
         secondEmpty = !main.Description().loaded && main.ConfigTree()->topLevelItemCount() == 0;
       }});
  EXPECT_EQ(passes, 2u);
  EXPECT_TRUE(secondEmpty);
}

// A fresh AppSettings reports the defaults for each text and number section; 2052 and 1033 are
// compared as plain stored values.
TEST_F(KorvaneAppTest, EverySettingReadsItsDefaultAndIsStoredAsASectionWithAValue) {
  AppSettings store;
  const std::pair<const char*, const char*> texts[] = {
      {"BkPicFile", ""}, {"Port", ""}, {"Baudrate", "57600"}, {"Databit", "8"}, {"Parity", "0"}, {"Stopbit", "0"}};
  for (const auto& [section, value] : texts) EXPECT_EQ(store.Text(section), value) << section;
  const std::pair<const char*, int> numbers[] = {
      {"DuiLanguage", 2052}, {"BkColor", 0x843400}, {"BkType", 1}, {"BkPicRes", 0}};
  for (const auto& [section, value] : numbers) EXPECT_EQ(store.Number(section), value) << section;
  store.WriteString("Port", "/dev/ttyUSB0");
  store.WriteInt("DuiLanguage", 1033);
  QFile ini(QString::fromStdString(store.FileName()));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray text = ini.readAll();
  // The file is read while store is still alive, so each Write call must have reached the disk
  // already.
  EXPECT_TRUE(text.contains("[Port]\nValue=/dev/ttyUSB0\n")) << text.constData();
  EXPECT_TRUE(text.contains("[DuiLanguage]\nValue=1033\n")) << text.constData();
  // A second AppSettings instance sees the value, not just the one that wrote it.
  EXPECT_EQ(AppSettings().Text("Port"), "/dev/ttyUSB0");
  // The command line reads the same file.
  IniFile cli;
  ASSERT_TRUE(cli.Load(SettingsFilePath()));
  // IniFile reads the same section and Value key as plain text, which is why the number comes back
  // as the string "1033".
  EXPECT_EQ(cli.Get("Port", "Value", ""), "/dev/ttyUSB0");
  EXPECT_EQ(cli.Get("DuiLanguage", "Value", ""), "1033");
}

// A file named on the command line or handed over by a later start opens as
// "open" would: the save prompt first, the loader's error box for a bad file.
std::string SampleChipFile() { return std::string(KORVANE_SOURCE_DIR) + "/data/xml/orvik/chips/KV5210.xml"; }

TEST_F(KorvaneAppTest, AFileOnTheCommandLineOpensOnceTheWindowIsUp) {
  AppOptions o = Options();
  o.openFile = SampleChipFile();
  bool loaded = false;
  Run({[&](CDuiHandlerMain& main, CDuiDialog&) {
    // The command-line file is opened after the window is up, so one pump is needed before the
    // tree exists.
    test::Pump();
    loaded = main.Description().HasTree();
  }}, o);
  EXPECT_TRUE(loaded);
  // No project was loaded, so no save prompt came first.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(KorvaneAppTest, AnUnreadableFileOnTheCommandLineShowsTheLoadersErrorWithItsPath) {
  AppOptions o = Options();
  o.openFile = logDir.filePath("no-such-project.xml").toStdString();
  bool loaded = true;
  Run({[&](CDuiHandlerMain& main, CDuiDialog&) {
    test::Pump();
    loaded = main.Description().HasTree();
  }}, o);
  EXPECT_FALSE(loaded);
  ASSERT_EQ(boxes.size(), 1u);
  // The single box is the loader's not-found text with the path filled in.
  EXPECT_EQ(boxes[0].text, FormatText(Text("FileNotFoundError"), o.openFile));
}

TEST_F(KorvaneAppTest, ASecondStartHandsItsFileToTheRunningWindowAfterTheSavePrompt) {
  // Each case pairs the answer to the save prompt with whether the handed-over file should replace
  // the open project.
  struct Case {
    int saveAnswer;
    bool opens;
  };
  for (const Case c : {Case{IDCANCEL, false}, Case{IDNO, true}}) {
    SCOPED_TRACE(c.saveAnswer);
    boxes.clear();
    passes = 0;
    // c is captured by reference; the lambda is used only within this iteration.
    answer = [&](const std::string& text) { return text == Text("SaveNotify") ? c.saveAnswer : IDOK; };
    AppOptions first = Options();
    first.singleInstance = true;
    int secondStatus = -1;
    std::string chipAfter;
    Run({[&](CDuiHandlerMain& main, CDuiDialog&) {
      // A modified KV3102 project guarantees that the handed-over file first raises the save
      // prompt.
      ASSERT_TRUE(main.Description().NewDescription("KV3102", "PB_2C1A", main.ConfigTree()));
      main.Description().modified = 1;
      AppOptions second = Options();
      second.singleInstance = true;
      second.openFile = SampleChipFile();
      // A second application with the same single-instance option hands its file to the window
      // already running and returns without opening one of its own.
      CKorvaneApp later(std::move(second));
      secondStatus = later.RunApplication();  // hands over and ends
      // The handed-over file arrives through the event loop, so the pass waits for the save prompt
      // and then pumps once more to let any open finish.
      test::PumpUntil([&] { return !boxes.empty(); });
      test::Pump();
      chipAfter = main.Description().chipName;
      main.Description().modified = 0;
    }}, first);
    EXPECT_EQ(secondStatus, 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, Text("SaveNotify"));
    // The chip name changes only if the file was opened: Cancel keeps KV3102, No discards it and
    // loads the sample.
    EXPECT_EQ(chipAfter != "KV3102", c.opens) << chipAfter;
  }
}

}  // namespace
}  // namespace korvane
