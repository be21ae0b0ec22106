"""A student's decrypter of Etape4.bin in Python, run as `decrypter.py HOW`,
where HOW is how it writes each decrypted byte: `bytes` to the binary
standard output, as it should; `chr` as a character through the text
stream, which writes bytes 128 to 255 as two bytes of UTF-8; `print` as
print(chr(m)) does, with a line feed after it too. A second word, READ,
is how it opens the file: `binary` as it should; `latin-1` as text whose
every byte is a character, whose newlines Python reads all as LF; `text`
as text in UTF-8, which the records are not."""
import sys

n, d = 7342553, 40973


def calculmodulo(nb, d, n, sortie):
    resultat = 1
    while d > 0:
        if d % 2 == 1:
            resultat = resultat * nb % n
        d //= 2
        nb = nb * nb % n
        sortie(f"d = {d}, nb = {nb}, resultat = {resultat}\n")
    return resultat


def main():
    how = sys.argv[1]
    if how == "bytes":
        def sortie(texte):
            sys.stdout.buffer.write(texte.encode("ascii"))
    else:
        sortie = sys.stdout.write
    read = sys.argv[2] if len(sys.argv) > 2 else "binary"
    if read == "binary":
        f = open("Etape4.bin", "rb")
    elif read == "latin-1":
        f = open("Etape4.bin", encoding="latin-1")
    else:
        f = open("Etape4.bin", encoding="utf-8")
    with f:
        while True:
            record = f.read(8)
            if read != "binary":
                record = record.encode("latin-1")
            if len(record) < 8:
                break
            c = int.from_bytes(record, "little", signed=True)
            m = calculmodulo(c, d, n, sortie)
            if how == "bytes":
                sys.stdout.buffer.write(bytes([m]))
            elif how == "chr":
                sys.stdout.write(chr(m))
            else:
                print(chr(m))


main()
