#!/bin/sh
# Makes Etape4.bin again from its sentence with chiffre and the public exponent e = 3715013.
cd "$(dirname "$0")" && printf 'Bravo ! Vous avez déchiffré le message, un caractère à la fois.\n' | "${CHIFFRE:-../build/chiffre}" -n 7342553 -e 3715013 > Etape4.bin
