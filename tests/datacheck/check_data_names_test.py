#!/usr/bin/env python3
"""The data check over small planted trees: each case writes code and data files into a
fresh tree, runs the check and compares the names it reports missing."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "check_data_names.py")

SETUP = (
    'missionSpec = "d\\missions\\{local.1}.cfg"\n'
    'Quick Help Spec = "d\\help.html"\n'
    'SoundDir = "d\\sound"\n'
    'MusicDir = "d\\music"\n'
    'BackgroundGifSpec = "d\\pictures\\{local.1}.gif"\n'
    'GifOutSpec = "{GifOutName}" // screen shots\n'
)

# Tells whose texts name tells and missions: by buttons, menus, a tag and a link.
TELLS_NAMING_TELLS = (
    'Choice = "Выбор`n$Button=Правила,Tell,Rules $Menu=Урок,MissionBegin,Lesson1 $Button=Ранг,Tell,NewRank(5) '
    '$Button=Назад,Tell,{param.1}"\n'
    'Rules = "<a href=\\"cmd:Tell#Greeting\\">Привет</a><$Run#Intro>"\nGreeting = "x"\nIntro = "y"\n'
)

# The data every case starts from; a case may replace or drop (None) a file.
BASE_DATA = {
    "d/setup.cfg": SETUP,
    "d/missions/tell.cfg": 'Hello = "Привет"\nNewRank = "{param.1}"\nBattleOver1 = "Победа"\n'
                           'Picked = "x"\nWarnTaken = "y"\n' + TELLS_NAMING_TELLS,
    "d/missions/Lesson1.cfg": 'A. = "Шаг`n$Timeout=5,Tell,B. $Button=Дальше,Run,Hello"\nB. = "Ещё"\n',
    "d/help.html": '<name "F1Help">Справка<name "minimapGumpHelp">Карта<name "fortGumpType"><info>',
    "d/sound/boom.wav": "",
    "d/sound/geyserMined1.wav": "",
    "d/music/calm.mus": "",
    "d/pictures/victory.gif": "",
    "d/fortGump.type": "typename fortGump\nA 0 : : \"a\" # 0 ;\nA 1 : : \"b\" # 0 ;\nA 2 : : \"c\" # 0 ;\n"
                       "A 3 : : \"d\" # 0 ;\nL 6 : : \"e\" # 0 ;\n",
}

# Code that names one thing of every kind, each in the forms the scanner follows.
BASE_CODE = {
    "ui/screen.cpp": (
        '// showTell("OnlyInAComment") and "gone.wav" in a comment are no names.\n'
        'void a() { showTell("Hello"); showTell(formatString("NewRank(%s)", r).c_str()); }\n'
        'void b(int n) { char tell[32]; xlatSnprintf(tell, sizeof tell, "BattleOver%d", n); showTell(tell); }\n'
        'const char* pick(int c) { switch (c) { case 1: return "Picked"; default: return "Picked"; } }\n'
        'void c(int c) { showTell(pick(c)); }\n'
        'void announce(int a, const char* tell) { showTell(tell); }\n'
        'void d() { announce(1, "WarnTaken"); }\n'
        'void e() { playSound("boom.wav"); playSound(formatString("geyserMined%d.wav", 3)); requestMusic("calm.mus"); }\n'
        'void f() { setBackdrop("victory"); const char* t = "~[IfortGump.3]~[IfortGump.L6]"; }\n'
        'void g() { postCommandText(cmdForceHelp, 0, "F1Help"); keepHelpName("minimapGump"); }\n'
        'void h() { getConfigString("GifOutSpec"); getConfigString("lastEditFort"); getConfigString("fort.x"); }\n'
    ),
}

BASE_TELLS = BASE_DATA["d/missions/tell.cfg"]

CASES = [
    # (what, code files added or replaced, data files added, replaced or dropped, expected)
    ("every name present", {}, {}, []),
    ("a literal tell missing", {}, {"d/missions/tell.cfg": 'NewRank = "x"\nBattleOver1 = "x"\nPicked = "x"\nWarnTaken = "x"\n'},
     ["missing tell Hello (ui/screen.cpp)", "missing tell Hello (tell a. in Lesson1.cfg)"]),
    ("a tell with arguments is found by its bare name only", {},
     {"d/missions/tell.cfg": 'Hello = "x"\nNewRank(%s) = "x"\nBattleOver1 = "x"\nPicked = "x"\nWarnTaken = "x"\n'},
     ["missing tell NewRank(%s) (ui/screen.cpp)"]),
    ("a formatted tell needs one entry of its form", {},
     {"d/missions/tell.cfg": 'Hello = "x"\nNewRank = "x"\nBattleOver = "x"\nPicked = "x"\nWarnTaken = "x"\n'},
     ["missing tell BattleOver%d (ui/screen.cpp)"]),
    ("tells returned by a helper and passed through a parameter", {},
     {"d/missions/tell.cfg": 'Hello = "x"\nNewRank = "x"\nBattleOver7 = "x"\n'},
     ["missing tell Picked (ui/screen.cpp)", "missing tell WarnTaken (ui/screen.cpp)"]),
    ("no tell file", {}, {"d/missions/tell.cfg": None},
     ["missing tell Hello (ui/screen.cpp)", "missing tell NewRank(%s) (ui/screen.cpp)",
      "missing tell BattleOver%d (ui/screen.cpp)", "missing tell Picked (ui/screen.cpp)",
      "missing tell WarnTaken (ui/screen.cpp)", "missing tell file {root}/d/missions/tell.cfg",
      "missing tell Hello (tell a. in Lesson1.cfg)"]),
    ("sounds, music and a picture missing", {},
     {"d/sound/boom.wav": None, "d/sound/geyserMined1.wav": None, "d/music/calm.mus": None,
      "d/pictures/victory.gif": None},
     ["missing music calm.mus (ui/screen.cpp)", "missing picture victory (ui/screen.cpp)",
      "missing sound boom.wav (ui/screen.cpp)", "missing sound geyserMined%d.wav (ui/screen.cpp)"]),
    ("file names are compared without case", {}, {"d/sound/boom.wav": None, "d/sound/BOOM.WAV": ""}, []),
    ("help topics of literal texts, of gump help names and of types", {}, {"d/help.html": '<name "f1help">'},
     ["missing help topic minimapGumpHelp (ui/screen.cpp)", "missing help topic fortGumpType (data type fortGump.type)"]),
    ("a frame beyond the type's frames and a key letter it lacks",
     {"ui/more.cpp": 'const char* m = "~[IfortGump.5]~[IfortGump.J]~[Imana.0]";\n'}, {},
     ["missing frame fortGump.5 (ui/more.cpp)", "missing frame fortGump.J (ui/more.cpp)",
      "missing type mana (ui/more.cpp)"]),
    ("types looked up by name and badge tables",
     {"net/badges.cpp": 'constexpr const char* kBadgeTypeNames[2] = {"fortGump", "sunArcher"};\n'
                        'int t = findTypeNum("priest");\n'}, {},
     ["missing type priest (net/badges.cpp)", "missing type sunArcher (net/badges.cpp)"]),
    ("a tell and a mission that tell texts name missing", {},
     {"d/missions/tell.cfg": BASE_TELLS.replace('Rules = "', 'Regeln = "'), "d/missions/Lesson1.cfg": None},
     ["missing tell Rules (tell choice in tell.cfg)", "missing mission Lesson1 (tell choice in tell.cfg)"]),
    ("tells named by a command tag and a link", {},
     {"d/missions/tell.cfg": BASE_TELLS.replace('Greeting = "x"\nIntro = "y"\n', "")},
     ["missing tell Greeting (tell rules in tell.cfg)", "missing tell Intro (tell rules in tell.cfg)"]),
    ("a mission's tell names its own tells or those of the tell file", {},
     {"d/missions/Lesson1.cfg": 'A. = "$Timeout=5,Tell,B. $Button=Дальше,Run,Hello $OnExit=x,Tell,Bye"\n'},
     ["missing tell B. (tell a. in Lesson1.cfg)", "missing tell Bye (tell a. in Lesson1.cfg)"]),
    ("tells a mission gives in its own file: found in a mission file, not in the tell file",
     {"units/lesson.cpp": 'void s(char c) { showOwnTell(formatString("%c.", c).c_str()); lessonTell("NotVortex", w);\n'
                          '  showOwnTell("Hello"); runOwnTell("init"); }\n'}, {},
     ["missing mission tell Hello (units/lesson.cpp)", "missing mission tell NotVortex (units/lesson.cpp)",
      "missing mission tell init (units/lesson.cpp)"]),
    ("a key read without a default, and one written before it is read", {},
     {"d/setup.cfg": SETUP.replace('GifOutSpec = "{GifOutName}" // screen shots\n', "")},
     ["missing configuration key GifOutSpec (ui/screen.cpp)"]),
    ("a key only in a comment of the settings",
     {}, {"d/setup.cfg": SETUP.replace("GifOutSpec =", "// GifOutSpec =")},
     ["missing configuration key GifOutSpec (ui/screen.cpp)"]),
]


def run(code, data):
    with tempfile.TemporaryDirectory() as root:
        files = {**BASE_CODE, **code}
        files.update({f"data/{k}": v for k, v in {**BASE_DATA, **data}.items()})
        for name, text in files.items():
            if text is None:
                continue
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(text.encode("cp1251"))
        done = subprocess.run([sys.executable, CHECK, root, os.path.join(root, "data", "d")],
                              capture_output=True, text=True)
        lines = [line.replace(os.path.join(root, "data"), "{root}") for line in done.stdout.splitlines()
                 if line.startswith("missing ")]
        return done.returncode, lines


def main():
    failed = 0
    for what, code, data, expected in CASES:
        rc, lines = run(code, data)
        want_rc = 1 if expected else 0
        if sorted(lines) != sorted(expected) or rc != want_rc:
            failed += 1
            print(f"FAIL {what}: exit {rc} (want {want_rc})\n  got  {lines}\n  want {expected}")
        else:
            print(f"ok   {what}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
