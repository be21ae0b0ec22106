#include "cle_options.hpp"

#include "limits.hpp"
#include "messages.hpp"
#include "standard_streams.hpp"

namespace etape3 {

namespace {

// cle checks its numbers itself, against one another.
constexpr option prime_option(std::string_view name, char letter) {
    return {.name = name,
            .letter = letter,
            .kind = value_kind::integer,
            .metavar = translatable("PRIME"),
            .usable = translatable("p and q must be two distinct primes, with p * q from "
                                   "{n_min_bytes} to {n_max}")};
}

constexpr option p_option =
    with_purpose(prime_option("p", 'p'), translatable("a prime of a new key"));
constexpr option q_option = prime_option("q", 'q');
constexpr option e_option{
    .name = "e",
    .letter = 'e',
    .kind = value_kind::integer,
    .metavar = translatable("EXPONENT"),
    .usable = translatable(
        "e must be odd, from 3 to phi(n) - 1, and coprime to phi(n) = (p - 1)(q - 1)")};
constexpr option bits_option{.name = "bits",
                             .long_name = "bits",
                             .kind = value_kind::integer,
                             .metavar = translatable("BITS"),
                             .meaning = translatable("the number of bits of n"),
                             .purpose = translatable("the size of a new key"),
                             .min = random_bits_min,
                             .max = random_bits_max};
constexpr option output_option{
    .name = "o", .letter = 'o', .kind = value_kind::text, .metavar = translatable("FILE")};
constexpr option lambda_option{.name = "lambda",
                               .long_name = "lambda",
                               .purpose = translatable("d modulo lambda(n), for a new key")};
constexpr option students_option{.name = "students",
                                 .long_name = "students",
                                 .kind = value_kind::text,
                                 .metavar = translatable("FILE"),
                                 .purpose = translatable("the students' file of a new key")};
constexpr option class_option{.name = "class",
                              .long_name = "class",
                              .kind = value_kind::integer,
                              .metavar = translatable("N"),
                              .meaning = translatable("the number of students"),
                              .min = 1,
                              .max = class_students_max};
constexpr option names_option{.name = "names",
                              .long_name = "names",
                              .kind = value_kind::text,
                              .metavar = translatable("FILE")};
constexpr option texts_option{.name = "texts",
                              .long_name = "texts",
                              .kind = value_kind::text,
                              .metavar = translatable("FILE")};
constexpr option instructions_option{.name = "instructions",
                                     .long_name = "instructions",
                                     .kind = value_kind::text,
                                     .metavar = translatable("FILE")};
constexpr option seed_option{
    .name = "seed", .long_name = "seed", .kind = value_kind::text, .metavar = translatable("SEED")};
constexpr option traps_option{.name = "traps", .long_name = "traps"};
constexpr const option* options[] = {&p_option,
                                     &q_option,
                                     &e_option,
                                     &bits_option,
                                     &output_option,
                                     &lambda_option,
                                     &students_option,
                                     &class_option,
                                     &names_option,
                                     &texts_option,
                                     &instructions_option,
                                     &seed_option,
                                     &traps_option};

constexpr std::string_view usage = translatable(
    R"(Usage: cle [-p PRIME -q PRIME] [-e EXPONENT] [--bits BITS] [--lambda]
           [-o FILE] [--students FILE]
       cle (--class N | --names FILE) -o DIR [--instructions FILE]
           [--seed SEED] [--traps] [-e EXPONENT] [--bits BITS] [--lambda]
           (TEXT | --texts FILE)
       cle --help | --version

Makes an RSA key pair for etape3 and chiffre. Two primes p and q give the
modulus n = p*q; the public exponent e is coprime to phi(n) = (p - 1)(q - 1);
the private exponent d is the inverse of e modulo phi(n), or modulo
lambda(n) = lcm(p - 1, q - 1) with --lambda, so that d undoes e:
(m^e)^d = m modulo n for every message m below n.

Options:
  -p PRIME, -q PRIME  the two primes, distinct, with n = p*q from {n_min_bytes} to
                      {n_max}; without them, two random primes
  -e EXPONENT         the public exponent, odd, from 3 to phi(n) - 1 and
                      coprime to phi(n); by default 65537 when it is, else
                      the smallest prime that is
      --bits BITS     the size of n from random primes, from {bits_min} to {bits_max} bits
                      (default {bits_default}, the size of the exercise's key)
      --lambda        d modulo lambda(n), the smaller exponent of real RSA
  -o FILE             write the key to FILE, a new file that only its owner
                      can read; an existing file is never overwritten
      --students FILE also write FILE, a new settings file with n and d
                      alone, to hand out with Etape4.bin
      --class N       make a class of N students in DIR, a new folder: for
                      each, a folder (01 to N) with the text of TEXT
                      encrypted under a key of their own in Etape4.bin, its
                      etape3.conf, and README.txt, which tells what to do;
                      beside them reponses.csv, every key, for the teacher
                      alone
      --names FILE    the students' names, one a line, for their folders;
                      alone, a class of as many students as it has lines;
                      after a name and a semicolon, what the school's
                      platform knows the student by (Zoe;zoe@example.org),
                      which corrige --grades gives
      --texts FILE    a text for each student, one a line, instead of TEXT
      --instructions FILE
                      put FILE, your own text, in each folder in place of
                      the README.txt that cle writes
      --seed SEED     draw the same class again from the same SEED; not for
                      secrets, since whoever knows SEED knows the keys
      --traps         draw keys until each Etape4.bin holds the bytes 0x1A
                      and 0x0D 0x0A, which a program reading in text mode
                      gets wrong (e is drawn too, unless given)
  -h, --help          show this help and exit
      --version       show the version and exit
  --                  end of the options
Values may be attached (-p61, --bits=12), and a long option may be
shortened (--bi 12).

Output: a settings file, on standard output unless -o is given, with comment
lines giving p, q and phi(n) (and lambda(n) with --lambda), then the lines
"n = ", "e = " and "d = ". Each file, and a class's folder, is written whole
or not at all. A new exercise:
  cle -o k.conf --students eleves.conf && chiffre -c k.conf -o Etape4.bin text
  etape3 -c eleves.conf
A class, and its copies checked:
  cle --class 30 -o classe text && corrige --class classe copies/*.txt
  cle --names names.txt -o classe text

Exit status:
  0  the key, or the class, was made
  1  the key or the class could not be written, or TEXT read
  2  bad usage or numbers that make no key, or FILE or DIR exists: nothing
     written
)");

std::string help() {
    return with_limits(tr(usage));
}

}  // namespace

const program_spec cle_program{.name = "cle", .usage = help, .options = options, .operands_max = 1};

namespace {

// The options of a class, or why they do not make one.
outcome<std::optional<class_settings>> class_of(const values& all,
                                                const std::optional<std::string>& output) {
    const auto students = all.integer(class_option);
    // A file of names is a class of its own, as many students as it has.
    if (!students && !all.text(names_option)) {
        for (const option* only :
             {&texts_option, &instructions_option, &seed_option, &traps_option}) {
            if (all.flag(*only)) {
                return failure{exit_usage, fill(tr("--{0} is for a class: give --class N too"),
                                                {only->long_name})};
            }
        }
        if (!all.operands().empty()) {
            return failure{exit_usage, std::string(tr("a TEXT is for a class: give --class N "
                                                      "too, since a key alone encrypts nothing"))};
        }
        return std::optional<class_settings>{};
    }
    if (!output) {
        return failure{exit_usage, std::string(tr("a class is made in a folder: give -o DIR, a "
                                                  "folder that does not exist yet"))};
    }
    if (all.integer(p_option) || all.text(students_option)) {
        return failure{exit_usage,
                       std::string(tr("a class has a key of its own for each student: give "
                                      "neither -p and -q nor --students"))};
    }
    const auto texts = all.text(texts_option);
    if (texts.has_value() == !all.operands().empty()) {
        return failure{exit_usage, std::string(tr("a class needs the text to encrypt: give a "
                                                  "TEXT file, or --texts FILE, not both"))};
    }
    return std::optional<class_settings>{class_settings{
        .students = students,
        .names = all.text(names_option),
        .instructions = all.text(instructions_option),
        .texts = texts,
        .text = all.operands().empty() ? std::nullopt
                                       : std::optional<std::string>(all.operands().front()),
        .seed = all.text(seed_option),
        .traps = all.flag(traps_option)}};
}

}  // namespace

// The rules between options, in the order they are told.
outcome<cle_settings> cle_settings_of(const values& all) {
    const auto output = output_file(all.text(output_option));
    const auto students = all.text(students_option);
    if (students && (is_standard_stream(*students) || students == output)) {
        return failure{exit_usage,
                       std::string(tr("--students needs a file of its own, apart from the key's: "
                                      "the students must not get p, q and e"))};
    }
    const auto p = all.integer(p_option), q = all.integer(q_option);
    const auto bits = all.integer(bits_option);
    if (p.has_value() != q.has_value()) {
        return failure{exit_usage,
                       std::string(p ? tr("-p is given without -q: give both primes, or neither "
                                          "for random ones")
                                     : tr("-q is given without -p: give both primes, or neither "
                                          "for random ones"))};
    }
    if (p && bits) {
        return failure{exit_usage, std::string(tr("--bits is for random primes: give -p and -q, "
                                                  "or --bits, not both"))};
    }
    auto group = class_of(all, output);
    if (!group.ok()) return group.error();
    return cle_settings{
        .p = p,
        .q = q,
        .e = all.integer(e_option),
        .bits = bits,
        .output = output,
        .students = students,
        .modulo = all.flag(lambda_option) ? private_modulo::lambda : private_modulo::phi,
        .group = std::move(group.value())};
}

}  // namespace etape3
