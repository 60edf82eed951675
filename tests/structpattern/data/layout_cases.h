/* Struct definitions laid out both by the host C compiler and by the pattern loader.
   Valid C and valid pattern text: one member per line, no preprocessor lines. */

typedef unsigned int DWORD;
typedef unsigned short WORD;
typedef unsigned char BYTE;
/* Outer uses this plain name for its array and struct Inner for its single member, so both
   spellings must give the same layout. */
typedef struct Inner Inner;

struct Scalars {
    char c;
    signed char sc;
    unsigned char uc;
    short s;
    signed short ss;
    unsigned short us;
    int i;
    signed int si;
    unsigned int ui;
    long l;
    signed long sl;
    unsigned long ul;
    long long ll;
    signed long long sll;
    unsigned long long ull;
    /* The fixed-width names are not built into C, so whatever compiles this text as C must include
       <stdint.h> first. */
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
};

/* Aligned to 8, value starts at 8, count at 18 and last at 20, giving size 24; packed, the size is
   13. */
struct Mixed {
    char tag;
    double value;
    char flag;
    short count;
    char last;
};

struct Inner {
    char kind;
    int value;
    short extra;
};

struct Outer {
    char first;
    struct Inner inner;
    char middle;
    Inner inners[3];
    double tail;
    char end;
};

struct Pointers {
    char c;
    void* any;
    char* names[3];
    struct Outer* outer;
    int** table;
    short s;
};

struct Arrays {
    char text[13];
    double values[2];
    WORD words[3];
    BYTE bytes[5];
    DWORD dwords[2];
    char odd;
};

struct FlexBytes {
    unsigned short length;
    char data[];
};

struct FlexWide {
    char kind;
    long long items[];
};

/* Aligned to 8, values starts at 12 but the size is 16, so padding follows the empty array. */
struct FlexAfterPadding {
    double d;
    char c;
    int values[];
};

struct Deep {
    short s;
    struct Outer outer;
    struct Mixed mixed[2];
    char c;
};
