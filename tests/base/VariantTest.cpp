/*
 * Checks Variant's conversions, text forms and comparisons, and AppError's descriptions. errorOf
 * turns a raised AppError into its number, so each case can state which error a conversion raises,
 * or 0 for none.
 */
#include "base/AppError.h"
#include "base/Variant.h"

#include <gtest/gtest.h>

namespace {

// Only AppError is caught, so any other exception leaves the test and fails it.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

TEST(Variant, EmptyAndNullAreDistinct)
{
    Variant empty, null(Null);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    // Empty reads as "" while reading Null as text raises 94, and comparing either with Null gives
    // no result at all.
    EXPECT_EQ(empty.toString(), QString(""));
    EXPECT_EQ(errorOf([&] { null.toString(); }), 94);
    EXPECT_FALSE(empty.equals(null).has_value());
}

TEST(Variant, IntegerConversionsRoundHalfToEvenAndOverflow)
{
    struct Case { double in; int32_t out; };
    // Ties go to the even neighbour on both signs: 0.5 gives 0, 1.5 and 2.5 both give 2, and -1.5
    // gives -2. 2.4999 is not a tie and goes down to 2.
    for (const Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {3.5, 4}})
        EXPECT_EQ(Variant(c.in).toInt32(), c.out) << c.in;
    EXPECT_EQ(Variant(32767.4).toInt16(), 32767);
    // 32767.5 rounds to the even 32768, one past the top of int16, so it raises 6, while 32767.4
    // rounds down and fits. 2147483648.0 is likewise one past the top of int32.
    EXPECT_EQ(errorOf([] { Variant(32767.5).toInt16(); }), 6);
    EXPECT_EQ(errorOf([] { Variant(2147483648.0).toInt32(); }), 6);
    // Blanks around numeric text are allowed, but trailing letters ("4x") raise 13.
    EXPECT_EQ(Variant(QString(" 42 ")).toInt32(), 42);
    EXPECT_EQ(errorOf([] { Variant(QString("4x")).toInt32(); }), 13);
    EXPECT_EQ(errorOf([] { Variant(Null).toInt32(); }), 94);
    EXPECT_EQ(Variant(true).toInt32(), -1);
}

TEST(Variant, ADatabaseIntegerKeepsEveryDigit)
{
    // 2^53 is the largest magnitude up to which every integer is an exact double.
    constexpr int64_t kExact = int64_t(1) << 53;
    struct Case {
        int64_t value;
        VarType type;
        const char* text;
    };
    const Case cases[] = {
        {2147483647, VarType::Long, "2147483647"},
        {2147483648LL, VarType::Double, "2147483648"},
        {kExact, VarType::Double, "9007199254740992"},
        {kExact + 1, VarType::String, "9007199254740993"},
        {-kExact - 1, VarType::String, "-9007199254740993"},
        {INT64_MAX, VarType::String, "9223372036854775807"},
        {INT64_MIN, VarType::String, "-9223372036854775808"},
    };
    // Each value goes to the narrowest exact kind. 2147483647 fits Long, and 2147483648 becomes
    // Double. kExact + 1 has no exact double, so it stays text with every digit.
    for (const Case& c : cases) {
        const Variant v = Variant::fromInt64Exact(c.value);
        EXPECT_EQ(v.type(), c.type) << c.text;
        if (c.type == VarType::String)
            EXPECT_EQ(v.toString(), QLatin1String(c.text));
        else
            EXPECT_EQ(v.toDouble(), static_cast<double>(c.value)) << c.text;  // exactly
    }
}

TEST(Variant, BooleanConversion)
{
    struct Case { Variant in; bool out; };
    // -0.4 is true, so it is tested as nonzero rather than first rounded to 0. Text may be a word
    // with blanks around it or a number such as "-1".
    const Case cases[] = {{Variant(), false},           {Variant(int16_t(0)), false}, {Variant(int32_t(2)), true},
                          {Variant(-0.4), true},        {Variant(QString("True")), true},
                          {Variant(QString(" false ")), false}, {Variant(QString("0")), false},
                          {Variant(QString("-1")), true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.in.toBool(), c.out) << c.in.typeName().toStdString();
    EXPECT_EQ(errorOf([] { Variant(QString("yes")).toBool(); }), 13);
    EXPECT_EQ(errorOf([] { Variant(QString("")).toBool(); }), 13);
    EXPECT_EQ(errorOf([] { Variant(Null).toBool(); }), 94);
}

TEST(Variant, TextOfNumbersAndBooleans)
{
    EXPECT_EQ(Variant(int16_t(-5)).toString(), "-5");
    EXPECT_EQ(Variant(2.5).toString(), "2.5");
    // Large doubles take the exponent form with an explicit sign.
    EXPECT_EQ(Variant(1e20).toString(), "1E+20");
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(Currency::fromDouble(12.3400)).toString(), "12.34");
    EXPECT_EQ(Variant(Currency::fromDouble(-0.5)).toString(), "-0.5");

    // Doubles: whole numbers keep every digit up to 15 of them, then the exponent form.
    const struct {
        double value;
        const char* text;
    } doubles[] = {{-123.0, "-123"},
                   {999999999999999.0, "999999999999999"},
                   {-999999999999999.0, "-999999999999999"},
                   {1e15, "1E+15"},
                   {1234567890123456.0, "1.23456789012346E+15"},
                   {0.1, "0.1"},
                   {-2.75, "-2.75"},
                   {1.0 / 3.0, "0.333333333333333"},
                   {1e-5, "1E-05"}};
    // 999999999999999 has 15 digits and prints whole. 1e15 has 16 and switches to the exponent
    // form. 1234567890123456 is cut to 15 significant digits, and small values get a two-digit
    // exponent ("E-05").
    for (const auto& c : doubles)
        EXPECT_EQ(Variant(c.value).toString(), QString::fromLatin1(c.text)) << c.text;
}

TEST(Variant, TheTextOfADateTimeReadsBackAsTheSameDateTime)
{
    // A date-time read from a typed column (over ODBC) is written as the
    // embedded server stores its text: a day alone at midnight, milliseconds
    // only where there are some.
    const struct {
        QDateTime value;
        const char* text;
    } dates[] = {
        {QDateTime(QDate(2023, 2, 20), QTime(0, 0)), "2023-02-20"},
        {QDateTime(QDate(2023, 2, 21), QTime(14, 36, 15)), "2023-02-21 14:36:15"},
        {QDateTime(QDate(2023, 2, 21), QTime(14, 36, 15, 215)), "2023-02-21 14:36:15.215"},
        {QDateTime(QDate(2023, 2, 21), QTime(0, 0, 0, 7)), "2023-02-21 00:00:00.007"},
    };
    for (const auto& c : dates) {
        const QString text = Variant(c.value).toString();
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        // The text reads back through toDate to the same value, milliseconds included.
        EXPECT_EQ(Variant(text).toDate(), c.value) << c.text;
    }
}

TEST(Variant, NumericTextsReadAsTheRuntimeReadsThem)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"007", 7.0},
                 {" 42 ", 42.0},
                 {"999999999999999", 999999999999999.0},
                 {"9007199254740993", 9007199254740992.0},  // past 15 digits: the nearest double
                 {"1.5", 1.5},
                 {"-5", -5.0},
                 {"1e3", 1000.0},
                 {"&H10", 16.0},
                 {"", std::nullopt},
                 {"12a", std::nullopt},
                 {"inf", std::nullopt}};
    // Leading zeros, an exponent and the "&H" prefix all parse. Empty text, trailing letters and
    // "inf" give no value.
    for (const auto& c : cases)
        EXPECT_EQ(ParseNumericText(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Variant, Comparison)
{
    // Equality crosses types (1 equals 1.0, and 5 equals "5"), but text compares with case, so "a"
    // differs from "A".
    EXPECT_TRUE(*Variant(int32_t(1)).equals(Variant(1.0)));
    EXPECT_TRUE(*Variant(QString("a")).equals(Variant(QString("a"))));
    EXPECT_FALSE(*Variant(QString("a")).equals(Variant(QString("A"))));
    EXPECT_TRUE(*Variant(int32_t(5)).equals(Variant(QString("5"))));
    EXPECT_FALSE(Variant(int32_t(5)).equals(Variant(Null)).has_value());
}

TEST(AppError, StandardDescriptionsAndObjectErrorBase)
{
    EXPECT_EQ(AppError(91).description(), "Object variable or With block variable not set");
    EXPECT_EQ(AppError(5).description(), "Invalid procedure call or argument");
    // Number 32768 takes its description from the text it was given.
    EXPECT_EQ(AppError(32768, "Mine").description(), "Mine");
    EXPECT_EQ(vberr::kObjectErrorBase, static_cast<int32_t>(0x80040000u));
}

}  // namespace
