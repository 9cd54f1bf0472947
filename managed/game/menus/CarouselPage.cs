// A page of the menu carousel. The carousel tells the page coming into view
// Select first and the one leaving it Deselect second, also when both are
// the same page. Every page calls SetUp once from its own start entry.
public interface CarouselPage
{
    void SetUp();
    void Select();
    void Deselect();
    // Called by nobody; every page leaves them empty.
    void SpareOperation1();
    void SpareOperation2();
}
