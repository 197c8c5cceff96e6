// The script language through the real program: each case is a list of
// command lines run from standard input (the keyboard level), from a
// command file and as -C text (a macro), with the exact output lines it
// must print, in order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "scriptcase.h"

namespace {

// Catches a notation that is not replaced, or replaced by the wrong value,
// in a field evaluated by a real command.
TEST(Script, Notations)
{
    static const scriptcase cases[] = {
        {"values evaluated again", ALL,
         {"define \\%a x\\%b", "define \\%b y", "echo \\%a \\fcontents(\\%A)"},
         {"xy x\\%b"}},
        {"macro values copied", ALL, {"define zm1 a\\%b", "echo \\m(zm1)"}, {"a\\%b"}},
        {"backslash numbers", ALL, {"echo \\65\\d66\\o103\\x44\\{69}"}, {"ABCDE"}},
        {"quoted characters", KBD | TAKE, {"echo a\\,b\\\\c"}, {"a,b\\c"}},
        {"arrays", ALL,
         {"declare \\&a[3]", "define \\&a[1] one", "echo [\\&a[1]][\\&a[2]][\\&a[7]]"},
         {"[one][][]"}},
        {"functions", ALL,
         {"echo \\fsubstring(abcdef,3,2) \\fright(abcdef,2) \\findex(cd,abcdef)",
          "echo [\\frepeat( ,3)] \\fmin(3,4) \\freplace(abcde,xy,z) [\\fcode()][\\fcharacter(256)]"},
         {"cd ef 3", "[   ] 3 abcde [][]"}},
        {"variables", ALL, {"echo [\\v(in)][\\v(inp)][\\v(program)][\\v(sysid)]"}, {"[][][Palvex][UO]"}},
        {"level at the keyboard", KBD, {"echo \\v(cmdlevel) \\v(cmdsource)"}, {"0 prompt"}},
        {"level in a command file", TAKE, {"echo \\v(cmdlevel) \\v(cmdsource) \\v(cmdfile)"}, {"1 file s.cmd"}},
        {"level in a macro", CL, {"echo \\v(cmdlevel) \\v(cmdsource) \\v(macro)"}, {"1 macro cl_commands"}},
        {"six arguments", ALL, {"echo \\fliteral(a,b,c,d,e,f)", "echo next"},
         {"?Invalid: echo \\fliteral(a,b,c,d,e,f)", "next"}},
        {"no closing parenthesis", KBD | TAKE, {"echo \\fupper(abc", "echo next"}, {"?Invalid: echo \\fupper(abc", "next"}},
        {"circular definition", ALL, {"define \\%c \\%c", "echo \\%c", "echo next \\%c\\%c"},
         {"?definition is circular or too deep", "?Invalid: echo \\%c",
          "?definition is circular or too deep", "?Invalid: echo next \\%c\\%c"}},
        {"execute and return", ALL,
         {"define zf return \\%1\\%1", "echo r=\\fexecute(zf ab) v=\\v(return)"},
         {"r=abab v=abab"}},
        {"endless macro recursion", ALL, {"define zlp zlp", "zlp", "echo after"},
         {"Macros nested too deeply", "after"}},
        {"evaluate", ALL, {"evaluate 1+2*3", "echo \\v(evaluate) [\\fevaluate(2^10)]"}, {"7", "7 [1024]"}},
        {"expression messages at the keyboard", KBD, {"evaluate 1 2", "echo [\\fevaluate(*3)]"},
         {"extra characters after expression", "operator unexpected", "[]"}},
        {"expression messages nowhere else", TAKE | CL, {"evaluate 1 2", "echo [\\fevaluate(*3)]"}, {"[]"}},
    };
    for (const auto &c : cases)
        runcase(c);
}

// Catches \fexecute recursion that never ends or leaves the program in a
// state where the next command does not run.
TEST(Script, EndlessExecute)
{
    scriptcase c = {"endless \\fexecute", ALL, {"define zrec echo <\\fexecute(zrec)>", "zrec", "echo after"}, {}};
    c.want.push_back("?\\fexec() too deeply nested");
    for (int i = 0; i < 22; i++)
        c.want.push_back("<>");
    c.want.push_back("after");
    runcase(c);
}

// Catches a condition that tests the wrong thing, NOT that does not
// invert, an abbreviation taken that is ambiguous, or a test on the word
// as typed that is skipped.
TEST(Script, Conditions)
{
    static const scriptcase cases[] = {
        {"numbers and words", ALL,
         {"if < 1 2 echo lt", "if > 1 2 echo gt", "if = 2 2 echo eq", "if = count 0 echo cnt",
          "if = version \\v(version) echo ver", "if llt abc abd echo llt", "if lgt abc abd echo lgt",
          "if lgt B a echo lgtcase", "if equal {a b} {A B} echo equal", "if numeric -12 echo num",
          "if numeric 1x echo num2", "if not not success echo notnot", "if not success echo not"},
         {"lt", "eq", "cnt", "ver", "llt", "lgtcase", "equal", "num", "notnot"}},
        {"status", ALL,
         {"if success echo s", "if ok echo ok", "if failure echo f", "if error echo e",
          "if foreground echo fg", "if background echo bg", "if remote-only echo ro", "if count echo c"},
         {"s", "ok", "fg"}},
        {"defined", ALL,
         {"define \\%a 1", "define zmac x", "if defined \\%a echo a", "if defined \\%q echo q",
          "if defined zmac echo m", "if defined zma echo abbr", "if defined \\v(program) echo v",
          "if defined \\xyz echo x", "if defined \\m(zmac) echo mm"},
         {"a", "m", "v", "mm"}},
        {"files", ALL,
         {"define \\%f new.txt", "if exist new.txt echo ex", "if exist \\%f echo exev", "if exist nosuch echo no",
          "if exist lit\\%x echo typed",
          "if not exist nosuch echo notex", "if directory . echo dir", "if directory new.txt echo no2",
          "if directory c: echo drive", "if newer new.txt old.txt echo newer", "if newer old.txt new.txt echo no3"},
         {"ex", "exev", "typed", "notex", "dir", "drive", "newer"}},
        {"errors", ALL,
         {"if", "if l", "if n", "if xyz", "if newer new.txt nosuch.txt", "echo next"},
         {"?Condition required", "?Ambiguous - l", "?Ambiguous - n", "?No keywords match - xyz",
          "?No files match - nosuch.txt", "next"}},
        {"missing quantity", ALL, {"if = \\%z 3 echo x", "if numeric", "echo next"},
         {"?Quantity required", "?Quantity required", "next"}},
    };
    for (const auto &c : cases)
        runcase(c, [](spinerun &r) {
            r.file("new.txt", "new\n");
            r.file("lit\\%x", "a name that evaluates to another\n");
            r.file("old.txt", "old\n");
            struct utimbuf t = {1000000000, 1000000000};
            ASSERT_EQ(utime(r.path("old.txt").c_str(), &t), 0);
        });
}

// Catches ELSE accepted where no IF stands right before it, or running
// the wrong branch, and XIF groups run when they should not be.
TEST(Script, ElseAndXif)
{
    static const scriptcase cases[] = {
        {"else", ALL,
         {"if success echo a", "else echo b", "if failure echo c", "; a comment between", "else echo d"},
         {"a", "d"}},
        {"else without if", ALL, {"else echo e", "if success echo x", "echo y", "else echo z"},
         {"?ELSE doesn't follow IF", "?Invalid: else echo e", "y", "?ELSE doesn't follow IF",
          "?Invalid: else echo z"}},
        {"xif", ALL,
         {"xif success {echo a, echo b} else {echo c}", "xif failure {echo a} else {echo c}",
          "xif failure {echo a}", "xif success {echo (1, 2), echo \\fsubstring(abc,2)}", "echo end"},
         {"a", "b", "c", "(1, 2)", "bc", "end"}},
        {"xif errors", KBD | TAKE, {"xif failure {echo a} elsx {echo b}", "xif success {echo a", "echo end"},
         {"?Invalid: xif failure {echo a} elsx {echo b}", "?Invalid: xif success {echo a", "end"}},
        {"xif sees the caller's arguments", ALL,
         {"define zx xif = \\%1 1 {echo one \\%2 \\v(argc)} else {echo other \\%2}", "zx 1 a", "zx 2 b"},
         {"one a 3", "other b"}},
    };
    for (const auto &c : cases)
        runcase(c);
}

// Catches loops that run too often or too seldom, break and continue that
// leave the wrong loop, a WHILE condition cut at its first brace, and FOR
// bounds read at the wrong macro level.
TEST(Script, Loops)
{
    static const scriptcase cases[] = {
        {"for", ALL,
         {"for \\%i 1 3 1 {echo i\\%i}", "for \\%i 3 1 -1 {echo d\\%i}", "for \\%i 1 10 4 {echo s\\%i}",
          "for \\%i 5 1 1 {echo none}", "echo after\\%i"},
         {"i1", "i2", "i3", "d3", "d2", "d1", "s1", "s5", "s9", "after5"}},
        {"for refusals", ALL, {"for \\%i 1 3 0 {echo x}", "echo end"}, {"?Zero increment not allowed", "end"}},
        {"for with unbalanced braces", KBD | TAKE, {"for \\%i 1 3 1 {echo x", "echo end"},
         {"?Unbalanced brackets", "end"}},
        {"for with a bad variable or number", ALL,
         {"for foo 1 2 1 {echo x}", "for \\%i 1 x 1 {echo x}", "echo end"},
         {"?Not a variable name - foo", "?Invalid: for \\%i 1 x 1 {echo x}", "end"}},
        {"for over an array element and variables", ALL,
         {"declare \\&a[3]", "define \\%m 2", "for \\&a[1] 1 \\%m 1 {echo a\\&a[1]}"},
         {"a1", "a2"}},
        {"for bounds from the macro's arguments", ALL,
         {"define zcnt for \\%i 1 \\%1 1 {if = argc 3 echo \\%2\\%i}", "zcnt 3 x"},
         {"x1", "x2", "x3"}},
        {"a loop changes the caller's arguments", ALL,
         {"define zpa {for \\%i 1 2 1 {assign \\%1 \\%1\\%i}, echo \\%1}", "zpa a"},
         {"a12"}},
        {"nested with break and continue", ALL,
         {"for \\%i 1 3 1 {for \\%j 1 3 1 {if = \\%j 2 continue, if = \\%i 2 break, echo \\%i.\\%j}}",
          "echo done"},
         {"1.1", "1.3", "3.1", "3.3", "done"}},
        {"while", ALL,
         {"define \\%n 0", "while < \\%n 3 {echo n\\%n, incr \\%n}", "echo end"},
         {"n0", "n1", "n2", "end"}},
        {"while with braces in its condition", ALL,
         {"define \\%w a", "while not equal {\\%w} {aaa} {echo w\\%w, assign \\%w \\%wa}", "echo end"},
         {"wa", "waa", "end"}},
        {"while with break and continue", ALL,
         {"define \\%n 0", "while < \\%n 9 {incr \\%n, if = \\%n 2 continue, if = \\%n 4 break, echo n\\%n}",
          "echo end"},
         {"n1", "n3", "end"}},
    };
    for (const auto &c : cases)
        runcase(c);
}

// Catches GOTO that does not find a label it should, finds one inside a
// braced group or with a longer name, or leaves the wrong levels.
TEST(Script, Goto)
{
    const std::string l50(50, 'q');
    const std::string l51(51, 'q');
    std::string fifty = "define zl50 {goto " + l50 + ", echo no, :" + l50 + ", echo yes50}";
    std::string longer = "define zl51 {goto " + l51 + ", echo no, :" + l51 + ", echo yes51}";
    const scriptcase cases[] = {
        {"in a macro", ALL,
         {"define zg {echo a, goto skip, echo b, :skip, echo c}", "zg",
          "define zbk {define \\%k 0, :top, incr \\%k, if < \\%k 3 goto top, echo k\\%k}", "zbk",
          "define zgc {goto UP, echo x, :up, echo up}", "zgc", "define zfw {echo 1, forward e, echo 2, :e, echo 3}",
          "zfw"},
         {"a", "c", "k3", "up", "1", "3"}},
        {"a label of 50 characters", ALL, {fifty.c_str(), "zl50"}, {"yes50"}},
        {"a label of 51 characters never matches", KBD, {longer.c_str(), "zl51", "echo after"},
         {"?Label ':" + l50 + "' not found", "after"}},
        {"bad label", ALL, {"define zbl goto :", "zbl", "define zbd goto .x", "zbd", "echo end"},
         {"?Bad label syntax - ':'", "?Bad label syntax - ':.x'", "end"}},
        {"at the keyboard", KBD, {"goto x", "forward x"},
         {"?Sorry, GOTO only works in a command file or macro",
          "?Sorry, GOTO only works in a command file or macro"}},
        {"not found leaves every level", KBD, {"define zgn goto nowhere", "zgn", "echo after"},
         {"?Label ':nowhere' not found", "after"}},
        {"in a command file", TAKE,
         {"goto later", "echo skipped", ":later", "echo at later", "define zgf goto here", "zgf",
          "echo skipped", ":here", "echo found", "forward end", ":here", "echo skipped", ":end", "echo end"},
         {"at later", "found", "end"}},
        {"forward does not go back", TAKE, {":e", "echo once", "forward e", "echo skipped"},
         {"once", "?Label ':e' not found"}},
    };
    for (const auto &c : cases)
        runcase(c);
}

// Catches RETURN that returns from the wrong level, loses its value,
// evaluates it twice, or ends a loop in which a called macro returned.
TEST(Script, Return)
{
    static const scriptcase cases[] = {
        {"value", ALL, {"define zr1 {echo in, return val\\%1, echo no}", "zr1 x", "echo \\v(return)"},
         {"in", "valx"}},
        {"from inside a loop", ALL,
         {"define zr2 {for \\%i 1 5 1 {if = \\%i 3 return got\\%i, echo loop\\%i}, echo notreached}",
          "echo [\\fexecute(zr2)]"},
         {"loop1", "loop2", "[got3]"}},
        {"from inside xif", ALL, {"define zr4 {xif success {return fromxif}, echo no}", "echo [\\fexecute(zr4)]"},
         {"[fromxif]"}},
        {"in a macro a loop body calls", ALL,
         {"define zin return deep", "define zr3 {for \\%i 1 3 1 {echo \\fexecute(zin)\\%i}, echo after}", "zr3"},
         {"deep1", "deep2", "deep3", "after"}},
        {"from a macro whose caller's name only looks like a loop's", ALL,
         {"define zrin return x", "define _formx {zrin, echo after \\v(return)}", "_formx", "echo end"},
         {"after x", "end"}},
        {"empty", ALL, {"define zr5 return", "zr5", "if failure echo empty"}, {"empty"}},
        {"evaluated once", ALL, {"define zr6 return \\fliteral(\\%q)", "zr6", "echo [\\v(return)]"},
         {"[\\%q]"}},
    };
    for (const auto &c : cases)
        runcase(c);
}

// Catches DEFINE storing an evaluated text, ASSIGN an unevaluated one,
// names checked wrongly, and INCREMENT or DECREMENT on what is no number.
TEST(Script, DefineAndIncrement)
{
    static const scriptcase cases[] = {
        {"define and assign", ALL,
         {"define \\%a {  x  }", "echo [\\%a]", "define \\%b \\%a", "assign \\%c \\%a",
          "echo \\fcontents(\\%b)|\\fcontents(\\%c)|", "assign \\%d \\fupper(abc)", "echo \\%d",
          "define zdm hello", "define zdm", "echo [\\m(zdm)]", "define zdb {echo in braces}", "zdb"},
         {"[  x  ]", "\\%a|  x  |", "ABC", "[]", "in braces"}},
        {"increment and decrement", ALL,
         {"increment \\%n", "define \\%n 5", "decrement \\%n 7", "echo \\%n", "increment %n", "echo \\%n",
          "define \\%s 10", "increment \\%n \\%s", "echo \\%n", "define \\%t abc", "incr \\%t"},
         {"?Variable \\%n not defined or not numeric", "-2", "-1", "9",
          "?Variable \\%t not defined or not numeric"}},
        {"names", ALL,
         {"define \\&@[1] x", "define \\%ab x", "define", "increment foo", "declare \\&b[2]", "define \\&b[5] x",
          "define \\&b[1] y", "increment \\&b[1]", "define \\&b[2] 7", "incr \\&b[2]", "echo \\&b[1] \\&b[2]"},
         {"?Argument vector array is read-only", "?Only one character after '%' in variable name, please",
          "?Variable name required", "?Not a variable name - \\foo", "?Array not declared or subscript out of range",
          "?Variable \\&b[1] not defined or not numeric", "y 8"}},
    };
    for (const auto &c : cases)
        runcase(c);
}

// At a real terminal IF takes its object command from the rest of the
// typed line, and a false IF swallows it.
TEST(Script, IfAtTheTerminal)
{
    spinerun r;
    ptyproc p;
    r.startpty(p, {"-Y", "-H"});
    ASSERT_TRUE(p.expect("Palvex>")) << p.output();
    p.type("if failure echo no-no\r");
    ASSERT_TRUE(p.expect("Palvex>")) << p.output();
    p.type("if success echo yes-yes\r");
    ASSERT_TRUE(p.expect("yes-yes\r\n")) << p.output();
    p.type("echo after\r");
    ASSERT_TRUE(p.expect("after\r\n")) << p.output();
    EXPECT_EQ(p.output().find("no-no\r\n"), std::string::npos) << p.output();
    p.type("exit\r");
    EXPECT_EQ(p.wait_exit(), 0);
}

// Catches a failed condition in a command file that reads the user's next
// typed line as the rest of its own.
TEST(Script, AFailedConditionReadsNoFurtherThanItsLine)
{
    spinerun r;
    r.file("amb.cmd", "if l\necho in-file\n");
    ptyproc p;
    r.startpty(p, {"-Y", "-H"});
    ASSERT_TRUE(p.expect("Palvex>")) << p.output();
    p.type("take amb.cmd\r");
    ASSERT_TRUE(p.expect("?Ambiguous - l\r\n")) << p.output();
    ASSERT_TRUE(p.expect("in-file\r\n")) << p.output();
    ASSERT_TRUE(p.expect("Palvex>")) << p.output();
    p.type("echo typed\r");
    ASSERT_TRUE(p.expect("echo typed")) << p.output();
    EXPECT_TRUE(p.expect("\ntyped\r\n")) << p.output();
    p.type("exit\r");
    EXPECT_EQ(p.wait_exit(), 0);
}

} // namespace
