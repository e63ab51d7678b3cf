// A program with no resources, to which the version tests give a version block.
int main()
{
    return 0;
}
