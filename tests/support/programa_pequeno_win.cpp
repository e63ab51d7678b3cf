// A program with no resources, to which ExecutavelComVersao gives a version block.
int main()
{
    return 0;
}
