/* A student's decrypter of Etape4.bin, as the course asks for one, with
   the mistakes that students make, each behind a macro: the test build
   makes one program of it per mistake, or per pair of them. Built with
   -fwrapv, so that a product that overflows wraps, as it does in practice. */
#include <stdio.h>
#include <stdlib.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifdef INT32_PRODUCTS
typedef int entier;
#define FORMAT "%d"
#else
typedef long long entier;
#define FORMAT "%lld"
#endif

/* The exercise's key, or with READS_SETTINGS the one of etape3.conf, as a
   student's program does for a class where every key differs. */
static long long n = 7342553, d = 40973;

/* Everything goes through here, so that CRLF can stand for the text-mode
   standard output of Windows, which is the real one there. */
static void ecrire(const char* texte) {
    for (; *texte; ++texte) {
#if defined(CRLF) && !defined(_WIN32)
        if (*texte == '\n') putchar('\r');
#endif
        putchar(*texte);
    }
}

/* Set while a computation must write nothing. */
static int muet = 0;

static void trace(entier a, entier b, entier c) {
    char ligne[128];
    if (muet) return;
#if defined(LINE_FORMAT)
    snprintf(ligne, sizeof ligne, "d=" FORMAT " nb=" FORMAT " r=" FORMAT "\n", a, b, c);
#else
    snprintf(ligne, sizeof ligne, "d = " FORMAT ", nb = " FORMAT ", resultat = " FORMAT "\n", a, b,
             c);
#endif
    ecrire(ligne);
}

static entier calculmodulo(entier nb, entier d, entier n) {
#ifdef RESULT_AT_BASE
    entier resultat = nb;
#else
    entier resultat = 1;
#endif
#ifdef BASE_REDUCED_FIRST
    nb = nb % n;
#endif
#ifdef LEFT_TO_RIGHT
    int bit = 62;
    while (bit > 0 && !((d >> bit) & 1)) --bit;
    for (; bit >= 0; --bit) {
        resultat = (resultat * resultat) % n;
        if ((d >> bit) & 1) resultat = (resultat * nb) % n;
        trace(bit, nb, resultat);
    }
    return resultat;
#endif
#ifdef LOOP_ENDS_EARLY
    while (d > 1) {
#elif defined(LOOP_PAST_END)
    for (int pas = 0; pas < 64; pas++) { /* as many as a long long has bits */
#else
    while (d > 0) {
#endif
#ifdef VALUES_BEFORE_STEP
        trace(d, nb, resultat);
#endif
#ifdef SQUARE_FIRST
        nb = (nb * nb) % n;
#endif
#ifdef NO_REDUCTION
        if (d % 2 == 1) resultat = resultat * nb;
#else
        if (d % 2 == 1) resultat = (resultat * nb) % n;
#endif
        d = d / 2;
#ifndef SQUARE_FIRST
        nb = (nb * nb) % n;
#endif
#ifndef VALUES_BEFORE_STEP
        trace(d, nb, resultat);
#endif
    }
    return resultat;
}

/* The next record, or 0 at the end of the file. */
static int lire(FILE* f, long long* c) {
    unsigned char octets[8];
#if defined(SHORT_RECORDS)
    int court;
    if (fread(&court, 4, 1, f) != 1) return 0;
    *c = court;
    return 1;
#elif defined(TEXT_MODE_INPUT)
    /* What fopen(..., "r") reads on Windows: CR LF as LF, and 0x1A as the end. */
    for (int i = 0; i < 8; ++i) {
        int o = getc(f);
        if (o == '\r') {
            int suivant = getc(f);
            if (suivant == '\n') o = '\n';
            else if (suivant != EOF) ungetc(suivant, f);
        }
        if (o == EOF || o == 0x1A) return 0;
        octets[i] = (unsigned char)o;
    }
#else
    if (fread(octets, 8, 1, f) != 1) return 0;
#endif
    unsigned long long valeur = 0;
    for (int i = 0; i < 8; ++i) {
#ifdef BIG_ENDIAN_RECORDS
        valeur = valeur << 8 | octets[i];
#else
        valeur |= (unsigned long long)octets[i] << (8 * i);
#endif
    }
    *c = (long long)valeur;
    return 1;
}

int main(int argc, char** argv) {
    const char* input = "Etape4.bin";
#ifdef READS_ARGUMENTS
    /* decrypter N D FILE, as a student's program that takes its key so. */
    if (argc != 4) return 2;
    n = atoll(argv[1]);
    d = atoll(argv[2]);
    input = argv[3];
#endif
    (void)argc;
    (void)argv;
#if defined(_WIN32) && !defined(CRLF)
    _setmode(_fileno(stdout), _O_BINARY); /* as a right program does there */
#endif
#ifdef READS_SETTINGS_NAIVELY
    /* Two lines, n then d, as the first settings file seen had them. */
    FILE* settings = fopen("etape3.conf", "r");
    if (settings == NULL) return 1;
    n = d = 0;
    if (fscanf(settings, "n = %lld d = %lld", &n, &d) != 2) { /* read on all the same */
    }
    fclose(settings);
#endif
#ifdef READS_SETTINGS
    FILE* settings = fopen("etape3.conf", "r");
    if (settings == NULL) return 1;
    char line[256];
    while (fgets(line, sizeof line, settings) != NULL) {
        sscanf(line, "n = %lld", &n);
        sscanf(line, "d = %lld", &d);
    }
    fclose(settings);
#endif
    FILE* f = fopen(input, "rb");
    if (f == NULL) return 1;
#ifdef EXTRA_OUTPUT
    ecrire("Déchiffrement de Etape4.bin\n");
#endif
#ifdef PROMPT_FIRST
    ecrire("Nom du fichier : ");
#endif
#ifdef NO_TRACE
    muet = 1;
#endif
    long long c = 0;
    int lus = 0;
#ifdef LAST_RECORD_TWICE
    while (!feof(f)) {
        lire(f, &c);
#else
    while (lire(f, &c)) {
#endif
#ifdef DEBUG_LINE
        char numero[64];
        snprintf(numero, sizeof numero, "Enregistrement %d\n", ++lus);
        ecrire(numero);
#endif
#ifdef TRUNCATED
        if (++lus > 5) break; /* a limit of its own */
#endif
#ifdef WRONG_KEY
        long long m = calculmodulo(c, n, d);
#elif defined(BYTE_BEFORE_TRACE)
        /* The byte first, and its trace from a second computation. */
        muet = 1;
        long long m = calculmodulo(c, d, n);
        muet = 0;
        putchar((char)m);
        calculmodulo(c, d, n);
        continue;
#else
        long long m = calculmodulo(c, d, n);
#endif
#if defined(BYTE_AS_NUMBER)
        char nombre[32];
        snprintf(nombre, sizeof nombre, "%lld", m);
        ecrire(nombre);
#elif defined(BYTE_AS_UTF8)
        unsigned char octet = (unsigned char)m;
        if (octet < 0x80) {
            putchar(octet);
        } else {
            putchar(0xC0 | octet >> 6);
            putchar(0x80 | (octet & 0x3F));
        }
#else
        char octet[2] = {(char)m, 0};
        if (octet[0] == 0) putchar(0);
        else ecrire(octet);
#endif
#ifdef NEWLINE_AFTER_BYTE
        ecrire("\n");
#endif
    }
    (void)lus;
    fclose(f);
    return 0;
}
