// Integer expressions: a recursive-descent parser over one token of
// lookahead. Values are 32-bit and wrap around; every operation is done on
// unsigned values so that no case (INT_MIN / -1, shifts of negative values,
// the gcd of INT_MIN) is left undefined. Division by zero gives -1 and its
// remainder the dividend, as a hardware divider without a trap answers.
#include "cmd/expr.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "cmd/cmdstack.h"

enum { TOK_NUM = 'N', TOK_END = 'E' };

// The parser state of one evaluation.
struct exprstate {
    const char *pos;      // next character of the text
    int tok;              // current token: TOK_NUM, TOK_END or an operator character
    uint32_t tokval;      // value of the last number
    int err;              // an error was found
};

static exprstate xs;

static const char operators[] = "!#$%&()*+-/<>@^|~";

// Messages only at the keyboard: a macro or command file fails quietly.
static void experr(const char *fmt, int c = 0)
{
    if (cmdlvl == 0)
        std::printf(fmt, c);
    xs.err = 1;
}

static int radixof(int c)
{
    switch (std::tolower(c)) {
    case 'h':
    case 'x': return 16;
    case 'o':
    case 'q': return 8;
    case 't': return 2;
    }
    return 0;
}

static int digitval(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::tolower(c) - 'a' + 10;
}

static void exprlex()
{
    for (;;) {
        while (*xs.pos == ' ' || *xs.pos == '\t' || *xs.pos == '\r')
            xs.pos++;
        int c = (unsigned char)*xs.pos;
        if (c == '\0' || c == '\n') {
            xs.tok = TOK_END;
            return;
        }
        for (const char *o = operators; *o; o++)
            if (c == *o) {
                xs.pos++;
                xs.tok = c;
                return;
            }
        if (std::isxdigit(c)) {
            // The digits are checked once the suffix has said the radix.
            const char *start = xs.pos;
            while (std::isxdigit((unsigned char)*xs.pos))
                xs.pos++;
            const char *end = xs.pos;
            int radix = radixof((unsigned char)*xs.pos);
            if (radix)
                xs.pos++;
            else
                radix = 10;
            uint32_t v = 0;
            int bad = 0;
            for (const char *p = start; p < end; p++) {
                int d = digitval((unsigned char)*p);
                if (d >= radix) {
                    if (!bad)
                        experr("invalid digit '%c' in number\n", std::tolower((unsigned char)*p));
                    bad = 1;
                }
                v = v * (uint32_t)radix + (uint32_t)d;
            }
            xs.tokval = v;
            xs.tok = TOK_NUM;
            return;
        }
        experr("Invalid character '%c' in input\n", c);
        xs.pos++;
    }
}

static uint32_t xpower(uint32_t base, uint32_t exp)
{
    if ((int32_t)exp < 0)
        return 0;
    int neg = (int32_t)base < 0 && (exp & 1);
    uint32_t b = (int32_t)base < 0 ? 0u - base : base;
    uint32_t r = 1;
    while (exp) {
        if (exp & 1)
            r *= b;
        b *= b;
        exp >>= 1;
    }
    return neg ? 0u - r : r;
}

static uint32_t xgcd(uint32_t a, uint32_t b)
{
    if ((int32_t)a < 0)
        a = 0u - a;
    if ((int32_t)b < 0)
        b = 0u - b;
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    int twos = 0;
    while (((a | b) & 1) == 0) {
        a >>= 1;
        b >>= 1;
        twos++;
    }
    while ((a & 1) == 0)
        a >>= 1;
    while (b) {
        while ((b & 1) == 0)
            b >>= 1;
        if (a > b) {
            uint32_t t = a;
            a = b;
            b = t;
        }
        b -= a;
    }
    return a << twos;
}

// From 34 on the product holds 2^32 and has wrapped to 0.
static uint32_t xfact(uint32_t n)
{
    if ((int32_t)n < 2)
        return 1;
    if (n >= 34)
        return 0;
    uint32_t r = 1;
    for (uint32_t i = 2; i <= n; i++)
        r *= i;
    return r;
}

static uint32_t expr1();

// Level 6: a number or a parenthesised expression.
static uint32_t operand()
{
    if (xs.tok == TOK_NUM) {
        uint32_t v = xs.tokval;
        exprlex();
        return v;
    }
    if (xs.tok == '(') {
        exprlex();
        uint32_t v = expr1();
        if (xs.tok == ')')
            exprlex();
        else
            experr("missing right parenthesis\n");
        return v;
    }
    experr("operator unexpected\n");
    return 0;
}

// Level 5: one postfix factorial at most.
static uint32_t expr5()
{
    uint32_t v = operand();
    if (xs.tok == '!') {
        exprlex();
        v = xfact(v);
    }
    return v;
}

// Level 4: one prefix minus or complement.
static uint32_t expr4()
{
    if (xs.tok == '-' || xs.tok == '~') {
        int op = xs.tok;
        exprlex();
        uint32_t v = expr5();
        return op == '-' ? 0u - v : ~v;
    }
    return expr5();
}

// Level 3: power, right-associative.
static uint32_t expr3()
{
    uint32_t v = expr4();
    if (xs.tok == '^') {
        exprlex();
        v = xpower(v, expr3());
    }
    return v;
}

static uint32_t divide(uint32_t a, uint32_t b)
{
    if (b == 0)
        return 0xFFFFFFFFu;
    if (a == 0x80000000u && b == 0xFFFFFFFFu)
        return a;
    return (uint32_t)((int32_t)a / (int32_t)b);
}

static uint32_t remainder(uint32_t a, uint32_t b)
{
    if (b == 0)
        return a;
    if (b == 0xFFFFFFFFu)
        return 0;
    return (uint32_t)((int32_t)a % (int32_t)b);
}

// Level 2: * / % &
static uint32_t expr2()
{
    uint32_t v = expr3();
    for (;;) {
        int op = xs.tok;
        if (op != '*' && op != '/' && op != '%' && op != '&')
            return v;
        exprlex();
        uint32_t w = expr3();
        switch (op) {
        case '*': v *= w; break;
        case '/': v = divide(v, w); break;
        case '%': v = remainder(v, w); break;
        case '&': v &= w; break;
        }
    }
}

// Level 1: + - | # @ < >
static uint32_t expr1()
{
    uint32_t v = expr2();
    for (;;) {
        int op = xs.tok;
        if (op != '+' && op != '-' && op != '|' && op != '#' && op != '@' && op != '<' && op != '>')
            return v;
        exprlex();
        uint32_t w = expr2();
        switch (op) {
        case '+': v += w; break;
        case '-': v -= w; break;
        case '|': v |= w; break;
        case '#': v ^= w; break;
        case '@': v = xgcd(v, w); break;
        case '<': v <<= (w & 31); break;
        case '>': {
            unsigned n = w & 31;
            uint32_t fill = (int32_t)v < 0 && n ? ~(0xFFFFFFFFu >> n) : 0;
            v = (v >> n) | fill;
            break;
        }
        }
    }
}

const char *evalexpr(const char *text)
{
    static char result[16];
    xs = exprstate{text ? text : "", 0, 0, 0};
    exprlex();
    uint32_t v = expr1();
    if (xs.tok != TOK_END)
        experr("extra characters after expression\n");
    if (xs.err)
        return "";
    std::snprintf(result, sizeof result, "%ld", (long)(int32_t)v);
    return result;
}
