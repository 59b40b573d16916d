/*
 * Pins down the values, error texts and state of TEquationParser. Use goes in a fixed order:
 * SetEquation parses, ResolveVariables asks the resolver callback what a name stands for, and
 * EvaluateEquation computes, asking getters and reading pointers anew each time. RunEquation wraps
 * these steps for the table tests, whose rows hold one equation with its value or error. Other
 * tests drive the steps one by one to look at sub-expressions, repeated evaluation, aggregates,
 * locales and very deep input.
 */
#include "itemframework/equations/EquationParser.h"

#include "itemframework/text/KCResStrings.h"
#include "platform/core/DateTime.h"

#include "tests/support/TempDir.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

const std::string Illegal = "Equation error : Illegal equation string.";
const std::string ZeroDivide = "Equation error : Floating point division by zero";
const std::string InvalidOp = "Equation error : Invalid floating point operation";
const std::string Overflow = "Equation error : Floating point overflow";

std::string Unresolved(const std::string& Name)
{
    return "Equation error : Unknown variable reference type (" + Name + ").";
}

// Variables of the table: A = 1 and X = 2 as constants, Y = 3 through a getter, F a getter that
// fails; every other name stays unresolved.
void TableResolver(const std::string& Name, int32_t, uint8_t& Kind, double& Value, const void*&,
                   uint8_t&, TEPValueGetter& Getter)
{
    Kind = 0;
    if (Name == "A" || Name == "X") {
        Kind = epoConstant;
        Value = Name == "A" ? 1 : 2;
    } else if (Name == "Y") {
        Kind = epoGetter;
        Getter = [](const std::string&, int32_t, bool&) { return 3.0; };
    } else if (Name == "F") {
        Kind = epoGetter;
        Getter = [](const std::string&, int32_t, bool& Failed) {
            Failed = true;
            return 0.0;
        };
    }
}

// Value is what EvaluateEquation returned, which is 0 after a failure, whereas Result() may still
// hold an earlier value. Error is read last, so it includes what the evaluation reported.
struct TOutcome {
    bool Parsed;
    bool Evaluated;
    double Value;
    std::string Error;
};

TOutcome RunEquation(TEquationParser& P, const std::string& Text)
{
    P.SetEquation(Text);
    if (P.Parsed())
        P.ResolveVariables();
    // Also called when parsing failed; the evaluation then puts its own message in place of the
    // parser's. The value is taken first so that Evaluated and ErrorText describe this run.
    const double v = P.EvaluateEquation();
    return {P.Parsed(), P.Evaluated(), v, P.ErrorText()};
}

} // namespace

TEST(EquationParser, ValuesOfTheTable)
{
    // Worked rows: 10-2^2*3 is 10-12 = -2, 2^3^2 is 8^2 = 64 and not 2^9 = 512, and -2^2 negates
    // 4. Blanks inside a number do not split it, so "1 2" is 12, and empty parentheses count as 0.
    struct Case {
        const char* Text;
        double Value;
    } cases[] = {
        // Precedence and grouping.
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"2*3+4*5", 26},
        {"10-2^2*3", -2},
        {"((2+3)*(4-1))^2", 225},
        {"((1))", 1},
        // Chains group from the left, "^" included.
        {"8/4/2", 1},
        {"2-3-4", -5},
        {"2^3^2", 64},
        // A leading sign binds weaker than "^", "*" and "/".
        {"-2^2", -4},
        {"-1+2", 1},
        {"-2*3", -6},
        {"+5", 5},
        {"2*(-3)", -6},
        // Functions and the constant.
        {"COS(0)", 1},
        {"SIN(PI/2)", 1},
        {"LN(EXP(2))", 2},
        {"EXP(0)", 1},
        {"2*PI", 6.283185307179586},
        {"pi", 3.141592653589793},
        {"2^0.5", std::sqrt(2.0)},
        // Literals, blanks and case.
        {"1 + 2", 3},
        {"1 2", 12},
        {".5*4", 2},
        {"1.5E3", 1500},
        {"1E5", 100000},
        {"2.", 2},
        {"a+1", 2},
        {"x^2", 4},
        {"Y*X", 6},
        {"X+X*X", 6},
        // No sub-expression at all.
        {"()", 0},
        {"()+1", 1},
    };
    // One parser serves all rows, so leftovers from one equation would show up in the next.
    TEquationParser p(TableResolver);
    for (const Case& c : cases) {
        const TOutcome r = RunEquation(p, c.Text);
        EXPECT_TRUE(r.Evaluated) << c.Text << ": " << r.Error;
        EXPECT_DOUBLE_EQ(r.Value, c.Value) << c.Text;
        EXPECT_DOUBLE_EQ(p.Result(), c.Value) << c.Text;
        EXPECT_EQ(r.Error, "") << c.Text;
    }
}

TEST(EquationParser, ErrorsOfTheTable)
{
    struct Case {
        // A std::string because two rows contain a zero byte, which a C string would end at. In
        // one of them the literal is split after \0, as "\02" would be read as a single octal
        // escape.
        std::string Text;
        // False where SetEquation already refuses the text; true where the failure comes later,
        // from a name or the arithmetic. "1E+5" does parse, because the sign ends the token and
        // leaves the name 1E.
        bool Parsed;
        // A power fails as LN does on its base: 0^2 like LN(0), (-2)^2 like LN(-1). 1E308*10
        // overflows because the largest double is about 1.8E308.
        std::string Error;
    } cases[] = {
        // Malformed text.
        {"", false, Illegal},
        {"   ", false, Illegal},
        {"2*-3", false, Illegal},
        {"2^-1", false, Illegal},
        {"--2", false, Illegal},
        {"*2", false, Illegal},
        {"2+", false, Illegal},
        {"SIN", false, Illegal},
        {"SIN+1", false, Illegal},
        {"2,5", false, Illegal},
        {"((1)", false, Illegal},
        {"1)", false, Illegal},
        {")(", false, Illegal},
        {"1\t+2", false, Illegal},
        {"2#3", false, Illegal},
        {"$10", false, Illegal},
        {"{#0}", false, Illegal},
        {"caf\xe9", false, Illegal},
        {std::string("1+\0" "2", 4), false, Illegal},
        {std::string("\0", 1), false, Illegal},
        // Operands side by side.
        {"2(3)", false, Illegal},
        {"(A)(B)", false, Illegal},
        {"((A)(B))", false, Illegal},
        {"(A)X", false, Illegal},
        {"A*B(C)", false, Illegal},
        {"PI(2)", false, Illegal},
        // Names that are no literal, function or constant.
        {"SIN2", true, Unresolved("SIN2")},
        {"Q+1", true, Unresolved("Q")},
        {"1E+5", true, Unresolved("1E")},
        {"1.5.3", true, Unresolved("1.5.3")},
        {"INF", true, Unresolved("INF")},
        {"NAN*0", true, Unresolved("NAN")},
        {"2*SIN", true, "Equation error : Unknown variable type (SIN)."},
        {"F+1", true, "Equation error : Unknown variable value (F)."},
        // Floating-point faults.
        {"1/0", true, ZeroDivide},
        {"-1/(X-2)", true, ZeroDivide},
        {"0/0", true, InvalidOp},
        {"0^2", true, ZeroDivide},
        {"(-2)^2", true, InvalidOp},
        {"LN(0)", true, ZeroDivide},
        {"LN(-1)", true, InvalidOp},
        {"EXP(1000)", true, Overflow},
        {"1E308*10", true, Overflow},
        {"10^400", true, Overflow},
        {"1E308+1E308", true, Overflow},
        {"SUM(A)", true, "Equation error : Unable to resolve extended function."},
        // Steps fail in the order they run: "/" before "+", whatever stands first.
        {"Q+1/0", true, ZeroDivide},
        {"1/0+F", true, ZeroDivide},
        {"F+2^3*(1/0)", true, ZeroDivide},
        {"(F)+1/0", true, "Equation error : Unknown variable value (F)."},
        // The argument of an aggregate is evaluated first.
        {"SUM(Q)", true, Unresolved("Q")},
    };
    TEquationParser p(TableResolver);
    for (const Case& c : cases) {
        const TOutcome r = RunEquation(p, c.Text);
        EXPECT_EQ(r.Parsed, c.Parsed) << c.Text;
        EXPECT_FALSE(r.Evaluated) << c.Text;
        if (!c.Parsed) {
            // Evaluating what did not parse says so in its own words.
            EXPECT_EQ(r.Error, "Equation error : Illegal expression.") << c.Text;
            // Parses the text again without evaluating, which brings back the parser's message for
            // the comparison below. Rows that did parse still hold the evaluation's error at that
            // point.
            p.SetEquation(c.Text);
        }
        EXPECT_EQ(p.ErrorText(), c.Error) << c.Text;
        EXPECT_EQ(r.Value, 0) << c.Text;
    }
}

TEST(EquationParser, TinyResultsBecomeZero)
{
    TEquationParser p;
    // The true value, about 5E-435, is far below the smallest positive double, about 4.9E-324.
    // Such underflow counts as a success with value 0, while overflow is an error.
    EXPECT_EQ(RunEquation(p, "EXP(-1000)").Value, 0);
    EXPECT_TRUE(p.Evaluated());
    EXPECT_EQ(RunEquation(p, "1/1E300/1E300").Value, 0);
    EXPECT_TRUE(p.Evaluated());
}

TEST(EquationParser, NoResolverLeavesNamesUnresolved)
{
    // Without a resolver the name ends as it does when a resolver answers kind 0, so both cases
    // give one message.
    TEquationParser p;
    EXPECT_EQ(RunEquation(p, "X+1").Error, Unresolved("X"));
    TEquationParser zero([](const std::string&, int32_t, uint8_t& Kind, double&, const void*&,
                            uint8_t&, TEPValueGetter&) { Kind = 0; });
    EXPECT_EQ(RunEquation(zero, "X+1").Error, Unresolved("X"));
    // A resolver claiming a kind it cannot back with a value leaves the name unresolved.
    TEquationParser odd([](const std::string&, int32_t, uint8_t& Kind, double&, const void*&,
                           uint8_t&, TEPValueGetter&) { Kind = epoReference; });
    EXPECT_EQ(RunEquation(odd, "X+1").Error, Unresolved("X"));
}

TEST(EquationParser, SubExpressionsAndSharedSymbols)
{
    TEquationParser p;
    p.SetEquation("(a+b)*2 + sin(a + b)");
    ASSERT_TRUE(p.Parsed());
    EXPECT_EQ(p.EquationText(), "(a+b)*2 + sin(a + b)");
    // The inner expressions come first, and the outermost one refers to them as {#0} and {#1}.
    // Texts are stored in capitals and without blanks. The two equal A+B are not merged, but they
    // share their symbols.
    const std::vector<std::string> subs = {"A+B", "A+B", "{#0}*2+SIN{#1}"};
    EXPECT_EQ(p.SubExpressions(), subs);
    // A and B, the references {#0} and {#1} and the literal 2 behind the built-ins.
    EXPECT_EQ(p.GetSymbolCount(), EPBuiltInCount + 5);
    EXPECT_EQ(p.GetCalcSetCount(), 3);
    EXPECT_EQ(p.GetCalcSet(0)->GetToken(0), p.GetCalcSet(1)->GetToken(0));
    EXPECT_EQ(p.FindSymbol("{#1}")->ArgText, "A+B");
    p.SetEquation("1");
    EXPECT_EQ(p.GetSymbolCount(), EPBuiltInCount + 1);
}

TEST(EquationParser, PointersAndGettersGiveTheCurrentValue)
{
    // The unsigned values do not fit the signed type of the same width, and -6000000000 does not
    // fit 32 bits, so a wrong width or sign in the parser changes the number read.
    struct TVars {
        int8_t i8 = -8;
        int16_t i16 = -16;
        int32_t i32 = -32;
        uint8_t u8 = 200;
        uint16_t u16 = 60000;
        uint32_t u32 = 4000000000u;
        float f = 1.5f;
        double d = 2.25;
        long double e = 3.5L;
        int64_t i64 = -6000000000LL;
        int64_t cur = 123456; // 12.3456
    } v;
    // The type code has to match the variable behind the pointer, as a void pointer does not tell
    // how to read the memory. The table points into v, which is declared first and so outlives the
    // parser.
    const std::map<std::string, std::pair<uint8_t, const void*>> table = {
        {"V1", {epptInt8, &v.i8}},    {"V2", {epptInt16, &v.i16}},
        {"V3", {epptInt32, &v.i32}},  {"V4", {epptUInt8, &v.u8}},
        {"V5", {epptUInt16, &v.u16}}, {"V6", {epptInteger, &v.i32}},
        {"V7", {epptUInt32, &v.u32}}, {"V8", {epptSingle, &v.f}},
        {"V9", {epptDouble, &v.d}},   {"V10", {epptExtended, &v.e}},
        {"V11", {epptInt64, &v.i64}}, {"V12", {epptCurrency, &v.cur}},
        {"V13", {epptReal, &v.d}},    {"NILPTR", {epptDouble, nullptr}},
        {"BADTYPE", {14, &v.d}},
    };
    int32_t seenContext = 0;
    TEquationParser p([&](const std::string& Name, int32_t, uint8_t& Kind, double&,
                          const void*& Ptr, uint8_t& PtrType, TEPValueGetter& Getter) {
        Kind = 0;
        if (auto it = table.find(Name); it != table.end()) {
            Kind = epoPointer;
            PtrType = it->second.first;
            Ptr = it->second.second;
        } else if (Name == "CTX") {
            Kind = epoGetter;
            Getter = [&](const std::string&, int32_t Context, bool&) {
                seenContext = Context;
                return double(Context);
            };
        } else if (Name == "NOGETTER") {
            Kind = epoGetter;
        }
    });
    const std::pair<const char*, double> reads[] = {
        {"V1", -8},    {"V2", -16},      {"V3", -32},   {"V4", 200},  {"V5", 60000},
        {"V6", -32},   {"V7", 4e9},      {"V8", 1.5},   {"V9", 2.25}, {"V10", 3.5},
        {"V11", -6e9}, {"V12", 12.3456}, {"V13", 2.25},
    };
    for (const auto& [name, value] : reads) {
        EXPECT_DOUBLE_EQ(RunEquation(p, name).Value, value) << name;
    }
    EXPECT_EQ(RunEquation(p, "NILPTR").Error, "Equation error : Nil variable pointer (NILPTR).");
    EXPECT_EQ(RunEquation(p, "BADTYPE").Error,
              "Equation error : Unknown variable pointer type (BADTYPE).");
    EXPECT_EQ(RunEquation(p, "NOGETTER").Error,
              "Equation error : Variable resolving function not assigned (NOGETTER).");

    // One parse, evaluated again: the values are read anew.
    p.SetEquation("V9*2");
    // Resolved once; the variable is then read through its address, so 2.25 * 2 gives 4.5 and,
    // after v.d changes, 10 * 2 gives 20 with no new resolve.
    p.ResolveVariables();
    EXPECT_DOUBLE_EQ(p.EvaluateEquation(), 4.5);
    v.d = 10;
    EXPECT_DOUBLE_EQ(p.EvaluateEquation(), 20);

    p.SetEquation("CTX+1");
    p.SetContext(41);
    p.ResolveVariables();
    EXPECT_DOUBLE_EQ(p.EvaluateEquation(), 42);
    EXPECT_EQ(seenContext, 41);
    EXPECT_EQ(p.Context(), 41);
}

TEST(EquationParser, EachEvaluationReadsEveryUseAnew)
{
    // A getter is asked once per use and per evaluation; constant parts are worked out once
    // but give the same value.
    int calls = 0;
    float width = 2;
    TEquationParser p([&](const std::string& Name, int32_t, uint8_t& Kind, double&,
                          const void*& Ptr, uint8_t& PtrType, TEPValueGetter& Getter) {
        if (Name == "G") {
            Kind = epoGetter;
            Getter = [&](const std::string&, int32_t, bool&) { return double(++calls); };
        } else {
            Kind = epoPointer;
            PtrType = epptSingle;
            Ptr = &width;
        }
    });
    // First evaluation: G gives 1 and then 2, so 1*10 + 2 + 8*2 - 2 = 26. In the second, G gives 3
    // and 4 and W is 3, so 30 + 4 + 24 - 3 = 55. Together that is four getter calls.
    p.SetEquation("G*10 + G + (2^3 + SIN(0)) * W - (W)");
    p.ResolveVariables();
    EXPECT_DOUBLE_EQ(p.EvaluateEquation(), 10 + 2 + 16 - 2);
    width = 3;
    EXPECT_DOUBLE_EQ(p.EvaluateEquation(), 30 + 4 + 24 - 3);
    EXPECT_EQ(calls, 4);
    // Resolving again takes the new answers into account.
    p.OnResolveVariable = [](const std::string&, int32_t, uint8_t& Kind, double& Value,
                             const void*&, uint8_t&, TEPValueGetter&) {
        Kind = epoConstant;
        Value = 1;
    };
    p.SetEquation("G+W");
    p.ResolveVariables();
    EXPECT_DOUBLE_EQ(p.EvaluateEquation(), 2);
}

TEST(EquationParser, FailedEvaluationKeepsTheEarlierResult)
{
    // The pointer lets the test change the outcome without a new parse: 8/4 = 2, then 8/0 fails,
    // then 8/1 = 8.
    double divisor = 4;
    TEquationParser p([&](const std::string&, int32_t, uint8_t& Kind, double&, const void*& Ptr,
                          uint8_t& PtrType, TEPValueGetter&) {
        Kind = epoPointer;
        PtrType = epptDouble;
        Ptr = &divisor;
    });
    p.SetEquation("8/D");
    p.ResolveVariables();
    EXPECT_DOUBLE_EQ(p.EvaluateEquation(), 2);
    divisor = 0;
    // A failed evaluation returns 0, but Result() still gives the 2 from before, so a caller has
    // to check Evaluated() to know which it has.
    EXPECT_EQ(p.EvaluateEquation(), 0);
    EXPECT_FALSE(p.Evaluated());
    EXPECT_DOUBLE_EQ(p.Result(), 2);
    EXPECT_EQ(p.ErrorText(), ZeroDivide);
    // The error stays until the next equation is set.
    divisor = 1;
    EXPECT_DOUBLE_EQ(p.EvaluateEquation(), 8);
    // ErrorText() is therefore no sign that the latest evaluation failed.
    EXPECT_EQ(p.ErrorText(), ZeroDivide);
    p.SetEquation("1");
    EXPECT_EQ(p.ErrorText(), "");
    EXPECT_EQ(p.Result(), 0);
}

TEST(EquationParser, AggregatesGoToTheExtendedResolver)
{
    std::vector<std::pair<int, std::string>> calls;
    TEquationParser p(TableResolver);
    p.OnExtFunction = [&](uint8_t Code, const std::string& ArgText, bool& Failed) {
        calls.emplace_back(Code, ArgText);
        Failed = ArgText == "X";
        return 10.0;
    };
    // Each aggregate gives 10, so the sum is 10*2 + 10 + 10 + 10 = 50. The handler gets the
    // argument in capitals, without blanks and without the extra parentheses of entcnt((A)).
    EXPECT_DOUBLE_EQ(RunEquation(p, "sum( a + 1 )*2 + avg(A) + sumsqr(A) + entcnt((A))").Value, 50);
    const std::vector<std::pair<int, std::string>> expected = {
        {epcSum, "A+1"}, {epcAvg, "A"}, {epcSumSqr, "A"}, {epcEntCnt, "A"}};
    EXPECT_EQ(calls, expected);
    // X itself resolves to 2, so the failure comes from the handler. The message names the
    // argument by its reference {#0} and not by its text.
    EXPECT_EQ(RunEquation(p, "1+SUM(X)").Error,
              "Equation error : Unknown variable value (SUM({#0})).");
}

// Switches the C library's numbers to a locale whose decimal separator is a comma for the
// life of the object: an installed one, else one generated into a temporary folder. Active()
// is false where neither can be had.
class TCommaLocale {
public:
    TCommaLocale()
    {
        const char* const installed[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8",
                                         "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"};
        // The first name that switches ends the search, so localedef runs only when none of them
        // will do.
        for (const char* name : installed)
            if (Switch(name))
                return;
        // localedef builds the locale from the C library's sources; LOCPATH is read by every
        // setlocale call.
        const std::string target = FDir.File("de_DE.UTF-8");
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        const char* old = std::getenv("LOCPATH");
        // Copied at once because setenv may invalidate the pointer from getenv; the optional tells
        // an unset variable from an empty one.
        FOldLocPath = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("LOCPATH", FDir.Path().c_str(), 1);
        // Set before the switch is tried, so LOCPATH is put back even if that fails.
        FSetLocPath = true;
        Switch("de_DE.UTF-8");
    }
    // The members are destroyed after this body, so FDir still exists while the locale and LOCPATH
    // go back to their old values.
    ~TCommaLocale()
    {
        if (FActive)
            std::setlocale(LC_NUMERIC, FSaved.c_str());
        if (FSetLocPath) {
            if (FOldLocPath)
                setenv("LOCPATH", FOldLocPath->c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
    }
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;
    bool Active() const { return FActive; }

private:
    // Makes Name the numeric locale if it is available and uses a comma; otherwise the earlier one
    // stays in force.
    bool Switch(const char* Name)
    {
        // A null name only asks. The result is copied, as the next setlocale call may overwrite
        // its buffer.
        const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, Name))
            return false;
        if (std::localeconv()->decimal_point[0] != ',') {
            std::setlocale(LC_NUMERIC, saved.c_str());
            return false;
        }
        FSaved = saved;
        FActive = true;
        return true;
    }

    TempDir FDir;
    std::string FSaved;
    std::optional<std::string> FOldLocPath;
    bool FSetLocPath = false;
    bool FActive = false;
};

TEST(EquationParser, LiteralsIgnoreTheUserLocale)
{
    TCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma is installed or can be generated";
    // The C library now reads "1,5" as a number and stops at the point of "1.5".
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5);
    // A second setting, apart from the C library's locale. It is changed after the ASSERT, whose
    // early return would otherwise leave it changed for later tests, and is restored before the
    // checks.
    TFormatSettings& fs = FormatSettings();
    const char saved = fs.DecimalSeparator;
    fs.DecimalSeparator = ',';
    TEquationParser p;
    const TOutcome r = RunEquation(p, "1.5*2+.25");
    const TOutcome e = RunEquation(p, "2.5E1");
    const TOutcome c = RunEquation(p, "1,5");
    fs.DecimalSeparator = saved;
    EXPECT_TRUE(r.Evaluated) << r.Error;
    EXPECT_DOUBLE_EQ(r.Value, 3.25);
    EXPECT_DOUBLE_EQ(e.Value, 25);
    EXPECT_FALSE(c.Parsed);
}

TEST(EquationParser, DeepNestingAndLongChains)
{
    // Parsing and evaluation work without recursion, so depth costs no stack.
    std::string nested = std::string(20000, '(') + "1" + std::string(20000, ')');
    TEquationParser p;
    EXPECT_DOUBLE_EQ(RunEquation(p, nested).Value, 1);
    std::string funcs;
    for (int i = 0; i < 5000; ++i)
        funcs += "COS(";
    funcs += "0" + std::string(5000, ')');
    EXPECT_TRUE(RunEquation(p, funcs).Evaluated);
    // Long instead of deep: 20000 additions of 1, which are exact in a double.
    std::string chain = "0";
    for (int i = 0; i < 20000; ++i)
        chain += "+1";
    EXPECT_DOUBLE_EQ(RunEquation(p, chain).Value, 20000);
}

TEST(EquationParser, TextsAreInTheStringTable)
{
    TEquationParser p;
    // Unresolved() above spells out this prefix and the next text, so a change in the table has to
    // be made there as well.
    EXPECT_EQ(LoadResString(65198), "Equation error : ");
    EXPECT_EQ(LoadResString(65172), "Unknown variable reference type");
    EXPECT_EQ(LoadResString(65196), "Error parsing expression");
    EXPECT_EQ(LoadResString(65197), "Error evaluating expression");
}
